// Colour conversion on load: a Display P3 photo of 20 megapixels turned into sRGB, and
// the cost of making the converter once per picture.
#include <benchmark/benchmark.h>

#include "platform/codecs/decode_colour.h"
#include "platform/gdi/bitmap.h"

namespace {

using codecs::decode::Chromaticities;
using codecs::decode::PixelLayout;
using codecs::decode::SrgbConverter;
using codecs::decode::Transfer;

constexpr Chromaticities kDisplayP3{0.680, 0.320,  0.265,  0.690,         0.150,
                                    0.060, 0.3127, 0.3290, Transfer::Srgb};

void BM_ConvertP3ToSrgb(benchmark::State& state) {
    auto bitmap = gdi::Bitmap::Create(5472, 3648);
    if (!bitmap.ok()) {
        state.SkipWithError(bitmap.reason().c_str());
        return;
    }
    std::uint32_t seed = 1;
    for (int y = 0; y < bitmap->height(); ++y)
        for (int x = 0; x < bitmap->width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            // The low byte of the generator, its least random part, is dropped and alpha is set
            // opaque. The first step gives 0x41C67EA6, so the first pixel is 0xFF41C67E.
            bitmap->row(y)[x] = 0xFF000000u | (seed >> 8);
        }
    // Built before the timed loop, so its cost stays out of this figure; BM_MakeP3Converter
    // measures that alone.
    const SrgbConverter converter =
        SrgbConverter::FromChromaticities(kDisplayP3, PixelLayout::Bgra);
    for (auto _ : state)
        converter.Convert(bitmap->view());
    // Items are pixels, 19,961,856 an iteration, so the report shows pixels per second.
    state.SetItemsProcessed(state.iterations() * std::int64_t(bitmap->width()) * bitmap->height());
}
BENCHMARK(BM_ConvertP3ToSrgb)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MakeP3Converter(benchmark::State& state) {
    // The converter is otherwise unused, and DoNotOptimize keeps the compiler from removing the
    // work that makes it.
    for (auto _ : state)
        benchmark::DoNotOptimize(SrgbConverter::FromChromaticities(kDisplayP3, PixelLayout::Bgra));
}
BENCHMARK(BM_MakeP3Converter)->Unit(benchmark::kMillisecond);

}  // namespace
