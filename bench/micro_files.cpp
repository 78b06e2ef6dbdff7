// Decoding real files and whole drops (decode, shrink into 800 × 600, encode) as the
// program does them, on the files that bench/compare-peers.sh makes and times its peers on.
// The folder comes from UZH_BENCH_FILES (base.jpg, prog.jpg, big.png in it); without it
// these benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/codecs/codecs.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"

namespace {

const char* const kFiles[] = {"base.jpg", "prog.jpg", "big.png"};
const char* const kFormats[] = {"bmp", "jpeg", "gif", "tiff", "png"};

std::string PathOf(int file) {
    const char* folder = std::getenv("UZH_BENCH_FILES");
    return folder ? std::string(folder) + "/" + kFiles[file] : std::string();
}

// Arguments: file, then 1 to decode at the smallest scale that still covers 800 × 600.
void BM_DecodeFile(benchmark::State& state) {
    const std::string path = PathOf(int(state.range(0)));
    state.SetLabel(kFiles[state.range(0)]);
    if (path.empty()) {
        state.SkipWithError("UZH_BENCH_FILES is not set");
        return;
    }
    codecs::DecodeOptions options;
    if (state.range(1) != 0) {
        options.min_width = 800;
        options.min_height = 600;
    }
    for (auto _ : state) {
        auto picture = codecs::DecodeFile(path, options);
        if (!picture.ok()) {
            state.SkipWithError(picture.reason().c_str());
            return;
        }
        benchmark::DoNotOptimize(picture.value().pixels.row(0));
    }
}
BENCHMARK(BM_DecodeFile)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The picture fitted into 800 × 600 keeping its ratio, at least one pixel a side.
void FitInto800x600(int width, int height, int* out_width, int* out_height) {
    const bool wide = std::int64_t(width) * 600 >= std::int64_t(height) * 800;
    *out_width = wide ? 800 : std::max(1, int(std::int64_t(width) * 600 / height));
    *out_height = wide ? std::max(1, int(std::int64_t(height) * 800 / width)) : 600;
}

// Arguments: file, output format, then 1 to fit into 800 × 600 or 0 to keep the size.
void BM_Drop(benchmark::State& state) {
    const std::string path = PathOf(int(state.range(0)));
    const bool fit = state.range(2) != 0;
    state.SetLabel(std::string(kFiles[state.range(0)]) + " to " + kFormats[state.range(1)] +
                   (fit ? " 800x600" : " keep size"));
    if (path.empty()) {
        state.SkipWithError("UZH_BENCH_FILES is not set");
        return;
    }
    const codecs::DecodeOptions options{gdi::Rgb(128, 255, 255), fit ? 800 : 0, fit ? 600 : 0};
    for (auto _ : state) {
        auto picture = codecs::DecodeFile(path, options);
        if (!picture.ok()) {
            state.SkipWithError(picture.reason().c_str());
            return;
        }
        gdi::Bitmap& source = picture.value().pixels;
        int width = source.width(), height = source.height();
        if (fit)
            FitInto800x600(source.width(), source.height(), &width, &height);
        auto canvas = gdi::Bitmap::Create(width, height);
        if (!canvas.ok()) {
            state.SkipWithError("no canvas");
            return;
        }
        gdi::DeviceContext to(&canvas.value()), from(&source);
        gdi::SetStretchBltMode(&to, gdi::HALFTONE);
        gdi::StretchBlt(&to, 0, 0, width, height, &from, 0, 0, source.width(), source.height(),
                        gdi::SRCCOPY);
        auto bytes = codecs::EncodeToMemory(codecs::Format(state.range(1)), canvas->view());
        if (!bytes.ok()) {
            state.SkipWithError(bytes.reason().c_str());
            return;
        }
        benchmark::DoNotOptimize(bytes.value().data());
    }
}
BENCHMARK(BM_Drop)
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({2, 4, 1})
    ->Args({2, 2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
