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

}  // namespace
}  // namespace gdi
