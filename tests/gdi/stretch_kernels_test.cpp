#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/stretch_kernels.h"
#include "platform/kernel/worker_pool.h"

namespace gdi {
namespace {

Bitmap RandomBitmap(int width, int height, std::minstd_rand& random) {
    auto made = Bitmap::Create(width, height);
    EXPECT_TRUE(made.ok());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            made->row(y)[x] = Pixel(random()) ^ (Pixel(random()) << 16);
    return std::move(made).value();
}

std::vector<Pixel> Stretched(Bitmap& src, int width, int height, int sx, int sy, int sw, int sh) {
    auto made = Bitmap::Create(width, height);
    EXPECT_TRUE(made.ok());
    made->Fill(0x00123456);
    DeviceContext to(&made.value()), from(&src);
    SetStretchBltMode(&to, HALFTONE);
    EXPECT_TRUE(StretchBlt(&to, 0, 0, width, height, &from, sx, sy, sw, sh, SRCCOPY));
    std::vector<Pixel> out;
    for (int y = 0; y < height; ++y)
        out.insert(out.end(), made->row(y), made->row(y) + width);
    return out;
}

class KernelSets : public ::testing::Test {
protected:
    void TearDown() override {
        detail::UseKernels(detail::Avx2Runs() ? detail::KernelSet::kAvx2
                                              : detail::KernelSet::kBaseline);
    }
};

// Odd widths leave vector tails; shrinks past 127 times take the 24-bit weights; source
// rectangles that reach past the bitmap leave parts unwritten. A processor without AVX2
// refuses those loops and keeps the baseline ones, which must then be what it gives.
TEST_F(KernelSets, Avx2AndBaselineGiveTheSamePixels) {
    struct Case {
        int src_w, src_h, dst_w, dst_h, sx, sy, sw, sh;
    };
    const Case cases[] = {
        {997, 601, 173, 89, 0, 0, 997, 601},      // shrink, 15-bit weights
        {3001, 1003, 7, 5, 0, 0, 3001, 1003},     // past 127 times: 24-bit weights
        {4099, 33, 13, 31, 0, 0, 4099, 33},       // 24-bit across, enlarged down
        {37, 29, 301, 211, 0, 0, 37, 29},         // bilinear enlargement
        {513, 257, 129, 301, -20, 10, 600, 200},  // partly outside the source
        {2, 1, 1, 1, 0, 0, 2, 1},
    };
    std::minstd_rand random(2024);
    for (const Case& c : cases)
        for (const bool alpha : {false, true}) {
            Bitmap src = RandomBitmap(c.src_w, c.src_h, random);
            src.set_alpha(alpha);  // premultiplied blending
            for (int workers : {1, 4}) {
                const kernel::ScopedWorkerCount count(workers);
                ASSERT_TRUE(detail::UseKernels(detail::KernelSet::kBaseline));
                const std::vector<Pixel> baseline =
                    Stretched(src, c.dst_w, c.dst_h, c.sx, c.sy, c.sw, c.sh);
                ASSERT_EQ(detail::UseKernels(detail::KernelSet::kAvx2), detail::Avx2Runs());
                const std::vector<Pixel> avx2 =
                    Stretched(src, c.dst_w, c.dst_h, c.sx, c.sy, c.sw, c.sh);
                EXPECT_EQ(baseline, avx2)
                    << c.src_w << " × " << c.src_h << " to " << c.dst_w << " × " << c.dst_h << ", "
                    << workers << " workers" << (alpha ? ", alpha" : "");
            }
        }
}

// The vertical blend weighs several rows at once; each output value must still be exactly
// the rounded sum of every row's product, whatever the number of taps (whole groups and the
// rows left over), the precision, a premultiplied source, and rows longer than one slice.
TEST_F(KernelSets, RowBlendIsTheExactSumOfEveryRowsProduct) {
    constexpr int kBytes = 2 * 2048 + 44;  // two slices and a short one
    std::minstd_rand random(7);
    std::vector<std::uint8_t> source(std::size_t(kBytes) * 9);
    for (std::uint8_t& byte : source)
        byte = std::uint8_t(random());
    for (const detail::KernelSet set : {detail::KernelSet::kBaseline, detail::KernelSet::kAvx2}) {
        if (!detail::UseKernels(set))
            continue;  // no AVX2 here: the baseline loops were checked
        for (const int shift : {detail::kCoarseShift, detail::kFineShift})
            for (const bool premultiply : {false, true})
                for (int taps = 1; taps <= 9; ++taps) {
                    // Uneven weights that sum to 1 << shift.
                    std::vector<std::uint32_t> weights(static_cast<std::size_t>(taps));
                    std::uint32_t left = std::uint32_t(1) << shift;
                    for (int t = 0; t + 1 < taps; ++t) {
                        weights[std::size_t(t)] = std::uint32_t(random()) % (left / 2 + 1);
                        left -= weights[std::size_t(t)];
                    }
                    weights.back() = left;
                    std::vector<std::uint16_t> got(static_cast<std::size_t>(kBytes));
                    detail::PickBlendRows(shift, premultiply)(source.data(), kBytes, weights.data(),
                                                              taps, kBytes, got.data());
                    int wrong = 0;
                    for (int k = 0; k < kBytes; ++k) {
                        std::uint64_t sum = 0;
                        for (int t = 0; t < taps; ++t) {
                            std::uint32_t value = source[std::size_t(t * kBytes + k)];
                            if (premultiply && k % 4 != 3) {
                                const std::uint32_t alpha =
                                    source[std::size_t(t * kBytes + k - k % 4 + 3)];
                                const std::uint32_t product = value * alpha + 128;
                                value = (product + (product >> 8)) >> 8;
                            }
                            sum += std::uint64_t(value) * weights[std::size_t(t)];
                        }
                        const std::uint64_t half = std::uint64_t(1) << (shift - 9);
                        wrong += got[std::size_t(k)] != std::uint16_t((sum + half) >> (shift - 8));
                    }
                    EXPECT_EQ(wrong, 0) << taps << " taps, shift " << shift
                                        << (premultiply ? ", premultiplied" : "")
                                        << (set == detail::KernelSet::kAvx2 ? ", AVX2" : "");
                }
    }
}

}  // namespace
}  // namespace gdi
