/*
 * Times gdi::StretchBlt in HALFTONE mode on three jobs: a large photo shrunk, a mid-size picture
 * shrunk and a small one enlarged. The two larger sources live in function-local statics, built on
 * first use and reused by later runs. Each benchmark prepares its canvas, worker count and device
 * contexts before the loop, so the measured time holds the stretch alone.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/kernel/worker_pool.h"

namespace {

// A 24-megapixel photo's worth of noisy pixels, made once for every stretch benchmark.
gdi::Bitmap& Photo() {
    static gdi::Bitmap photo = [] {
        auto made = gdi::Bitmap::Create(6000, 4000);
        // There is no benchmark state here to carry an error, so a failed allocation ends the
        // process.
        if (!made)
            std::abort();
        // The fixed seed gives the same pixels in every run, which keeps timings comparable. Only
        // the low 24 bits are random; the top byte stays 0xFF.
        std::minstd_rand random(1);
        for (int y = 0; y < 4000; ++y)
            for (int x = 0; x < 6000; ++x)
                made->row(y)[x] = 0xFF000000u | (std::uint32_t(random()) & 0xFFFFFF);
        return std::move(made).value();
    }();
    return photo;
}

// Arguments: destination width and height, worker count (0: one per hardware thread).
void BM_HalftoneShrinkPhoto(benchmark::State& state) {
    gdi::Bitmap& photo = Photo();
    auto canvas = gdi::Bitmap::Create(int(state.range(0)), int(state.range(1)));
    if (!canvas) {
        state.SkipWithError("no canvas");
        return;
    }
    // Declared outside the loop so that one setting covers all iterations.
    const kernel::ScopedWorkerCount workers(int(state.range(2)));
    gdi::DeviceContext to(&canvas.value()), from(&photo);
    gdi::SetStretchBltMode(&to, gdi::HALFTONE);
    for (auto _ : state) {
        const bool ok = gdi::StretchBlt(&to, 0, 0, canvas->width(), canvas->height(), &from, 0, 0,
                                        6000, 4000, gdi::SRCCOPY);
        benchmark::DoNotOptimize(ok);
        // Makes the compiler treat the canvas pixels as observed, so the writes to them cannot be
        // dropped as unused.
        benchmark::ClobberMemory();
    }
    // Counts source pixels, 24,000,000 an iteration, so rates compare across canvas sizes.
    state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
// The sizes shrink 7.5, 25 and 150 times in width (6000 / 40 = 150, past the 127 named below).
// Wall-clock time is reported because CPU time of the main thread would leave out work done on
// other threads.
BENCHMARK(BM_HalftoneShrinkPhoto)
    ->ArgNames({"w", "h", "workers"})
    ->Args({800, 533, 1})
    ->Args({800, 533, 0})
    ->Args({240, 160, 1})
    ->Args({240, 160, 0})
    // Past 127 times smaller the weights take 24 bits.
    ->Args({40, 27, 1})
    ->Args({40, 27, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What the program stretches after a scaled decode: a 20-megapixel photo decoded at 1/4
// (1368 × 912) into the 240 × 160 preview and into 800 × 533.
void BM_HalftoneShrinkDecoded(benchmark::State& state) {
    // Built before the loop on the first run, calling Photo() if needed, so neither picture's
    // making is timed. Both sides shrink about 4.39 times, which keeps the 3:2 ratio.
    static gdi::Bitmap decoded = [] {
        auto made = gdi::Bitmap::Create(1368, 912);
        if (!made)
            std::abort();
        gdi::DeviceContext to(&made.value()), from(&Photo());
        gdi::StretchBlt(&to, 0, 0, 1368, 912, &from, 0, 0, 6000, 4000, gdi::SRCCOPY);
        return std::move(made).value();
    }();
    auto canvas = gdi::Bitmap::Create(int(state.range(0)), int(state.range(1)));
    if (!canvas) {
        state.SkipWithError("no canvas");
        return;
    }
    const kernel::ScopedWorkerCount workers(int(state.range(2)));
    gdi::DeviceContext to(&canvas.value()), from(&decoded);
    gdi::SetStretchBltMode(&to, gdi::HALFTONE);
    for (auto _ : state) {
        const bool ok = gdi::StretchBlt(&to, 0, 0, canvas->width(), canvas->height(), &from, 0, 0,
                                        1368, 912, gdi::SRCCOPY);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HalftoneShrinkDecoded)
    ->ArgNames({"w", "h", "workers"})
    ->Args({240, 160, 1})
    ->Args({240, 160, 0})
    ->Args({800, 533, 1})
    ->Args({800, 533, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// A small picture enlarged onto a box, as a thumbnail or an icon dropped on "800 х 600".
void BM_HalftoneEnlargeSmall(benchmark::State& state) {
    auto small = gdi::Bitmap::Create(64, 48);
    auto canvas = gdi::Bitmap::Create(800, 600);
    // Both bitmaps are checked before either is filled or drawn on.
    if (!small || !canvas) {
        state.SkipWithError("no bitmap");
        return;
    }
    std::minstd_rand random(1);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            small->row(y)[x] = 0xFF000000u | (std::uint32_t(random()) & 0xFFFFFF);
    const kernel::ScopedWorkerCount workers(int(state.range(0)));
    gdi::DeviceContext to(&canvas.value()), from(&small.value());
    gdi::SetStretchBltMode(&to, gdi::HALFTONE);
    for (auto _ : state) {
        // Both sides grow 12.5 times: 64 to 800 and 48 to 600.
        const bool ok = gdi::StretchBlt(&to, 0, 0, 800, 600, &from, 0, 0, 64, 48, gdi::SRCCOPY);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    // Counts destination pixels here, 480,000 an iteration, so this rate does not compare directly
    // with the photo benchmark's.
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(BM_HalftoneEnlargeSmall)
    ->ArgNames({"workers"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
