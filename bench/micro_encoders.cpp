// Each encoder at 800 × 600 on a photo-like picture, and the settings behind the defaults
// weighed against each other: PNG's zlib level and filter choice, libimagequant's speed,
// TIFF's predictor. Sizes and errors are reported as counters beside the times;
// `bench/run-bench.sh BUILD micro` repeats each 5 times and the median is the figure to
// read. The PNG, TIFF and GIF writers spread their bands over the shared workers (a picture
// of 800 × 600 makes one or two), and libimagequant its palette choice over OpenMP threads.
// BM_EncodeBig writes a 48 MP picture, as a keep-size conversion of a big photo does, on
// one core, two, and all the shared workers.
#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/codecs/codecs.h"
#include "platform/codecs/encode_formats.h"
#include "platform/kernel/worker_pool.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Soft blobs of colour with a little grain, like a downscaled photo.
std::vector<gdi::Pixel> MakePhoto(int width, int height) {
    std::vector<gdi::Pixel> out(std::size_t(width) * std::size_t(height));
    std::uint32_t noise = 12345;
    auto clamp = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            noise = noise * 1664525u + 1013904223u;
            const double grain = double(int(noise >> 28) - 8) * 0.5;
            out[std::size_t(y) * std::size_t(width) + std::size_t(x)] = gdi::Rgb(
                clamp(120 + 90 * std::sin(3.1 * u + 1.3 * v) + grain),
                clamp(110 + 70 * std::cos(2.3 * v - 1.7 * u) + grain),
                clamp(100 + 80 * std::sin(1.9 * (u + v) + 0.5) * std::cos(2.9 * u) + grain));
        }
    return out;
}

const std::vector<gdi::Pixel>& Photo() {
    static const std::vector<gdi::Pixel> pixels = MakePhoto(kWidth, kHeight);
    return pixels;
}

gdi::ConstBitmapView PhotoView() {
    return {Photo().data(), kWidth, kHeight, kWidth};
}

// Mean absolute error per channel of the decoded bytes against the picture.
double MeanError(const std::vector<std::uint8_t>& bytes) {
    const QImage decoded =
        QImage::fromData(bytes.data(), int(bytes.size())).convertToFormat(QImage::Format_RGB32);
    if (decoded.width() != kWidth || decoded.height() != kHeight)
        return -1;
    long long sum = 0;
    for (int y = 0; y < kHeight; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(decoded.constScanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const gdi::Pixel want = Photo()[std::size_t(y) * kWidth + std::size_t(x)];
            sum += std::abs(qRed(row[x]) - gdi::RedOf(want)) +
                   std::abs(qGreen(row[x]) - gdi::GreenOf(want)) +
                   std::abs(qBlue(row[x]) - gdi::BlueOf(want));
        }
    }
    return double(sum) / (3.0 * kWidth * kHeight);
}

// One of the tunable writers, into memory.
template <class Write>
core::Result<std::vector<std::uint8_t>> InMemory(Write write) {
    codecs::encode::MemorySink sink;
    if (core::Status written = write(sink); !written)
        return written.error();
    return std::move(sink.bytes());
}

template <class Encode>
void Run(benchmark::State& state, Encode encode, bool measure_error) {
    std::vector<std::uint8_t> last;
    for (auto _ : state) {
        auto bytes = encode();
        if (!bytes.ok()) {
            state.SkipWithError(bytes.reason().c_str());
            return;
        }
        last = std::move(bytes.value());
        benchmark::DoNotOptimize(last.data());
    }
    state.counters["bytes"] = double(last.size());
    if (measure_error)
        state.counters["mean_error"] = MeanError(last);
}

void BM_Encode(benchmark::State& state) {
    const auto format = codecs::Format(state.range(0));
    static const char* const kNames[] = {"bmp", "jpeg", "gif", "tiff", "png"};
    state.SetLabel(kNames[state.range(0)]);
    Run(
        state, [&] { return codecs::EncodeToMemory(format, PhotoView()); },
        format == codecs::Format::Jpeg || format == codecs::Format::Gif);
}
BENCHMARK(BM_Encode)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_PngLevel(benchmark::State& state) {
    const codecs::encode::PngSettings settings{int(state.range(0)), int(state.range(1)),
                                               int(state.range(2))};
    Run(
        state,
        [&] {
            return InMemory(
                [&](auto& sink) { return codecs::encode::PngWith(PhotoView(), settings, sink); });
        },
        false);
}
// Arguments: zlib level, filters, zlib strategy. Filters: 0xF8 all (adaptive), 0x80 Paeth
// only, 0x30 Sub and Up, 0x08 none. Strategies: 0 default, 1 filtered, 3 run-length.
BENCHMARK(BM_PngLevel)
    ->ArgNames({"level", "filters", "strategy"})
    ->ArgsProduct({benchmark::CreateDenseRange(1, 9, 1), {0xF8}, {0}})
    ->ArgsProduct({{1, 2, 3, 6}, {0xF8, 0x80, 0x30, 0x08}, {0, 1, 3}})
    ->Unit(benchmark::kMillisecond);

void BM_GifSpeed(benchmark::State& state) {
    const int speed = int(state.range(0));
    Run(
        state,
        [&] {
            return InMemory(
                [&](auto& sink) { return codecs::encode::GifWith(PhotoView(), speed, sink); });
        },
        true);
}
BENCHMARK(BM_GifSpeed)->DenseRange(1, 10)->Unit(benchmark::kMillisecond);

void BM_TiffPredictor(benchmark::State& state) {
    const bool predictor = state.range(0) != 0;
    Run(
        state,
        [&] {
            return InMemory(
                [&](auto& sink) { return codecs::encode::TiffWith(PhotoView(), predictor, sink); });
        },
        false);
}
BENCHMARK(BM_TiffPredictor)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// 8000 × 6000, the size of a 48 MP photo.
void BM_EncodeBig(benchmark::State& state) {
    constexpr int kBigWidth = 8000, kBigHeight = 6000;
    static const std::vector<gdi::Pixel> big = MakePhoto(kBigWidth, kBigHeight);
    const auto format = codecs::Format(state.range(0));
    const kernel::ScopedWorkerCount workers(int(state.range(1)));
    static const char* const kNames[] = {"bmp", "jpeg", "gif", "tiff", "png"};
    state.SetLabel(kNames[state.range(0)]);
    Run(
        state,
        [&] {
            return codecs::EncodeToMemory(format, {big.data(), kBigWidth, kBigHeight, kBigWidth});
        },
        false);
}
// Arguments: format (1 JPEG, 2 GIF, 3 TIFF, 4 PNG) and workers (0: one per processor).
BENCHMARK(BM_EncodeBig)
    ->ArgNames({"format", "workers"})
    ->ArgsProduct({{1, 2, 3, 4}, {1, 2, 4, 8, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
