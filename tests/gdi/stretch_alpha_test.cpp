/*
 * Checks how StretchBlt treats bitmaps that carry alpha. Make builds a filled bitmap with its
 * alpha flag set as asked, and Stretch draws one whole bitmap onto another. The tests then look at
 * the edge colour after a shrink, compare averages with the double-precision reference, demand
 * exact copies in nearest-pixel mode, and repeat one stretch with different worker counts. Several
 * destinations start without alpha, so the tests also follow when the stretch turns that flag on
 * or off.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/kernel/worker_pool.h"
#include "stretch_reference.h"

namespace gdi {
namespace {

Bitmap Make(int width, int height, Pixel colour, bool alpha) {
    auto made = Bitmap::Create(width, height);
    EXPECT_TRUE(made.ok());
    made->Fill(colour);
    made->set_alpha(alpha);
    return std::move(made).value();
}

// Both contexts only point at the bitmaps, so the result is read from dst once they are gone. The
// mode belongs to the destination context and has to be set before the call.
bool Stretch(Bitmap& dst, Bitmap& src, int mode = HALFTONE) {
    DeviceContext to(&dst), from(&src);
    SetStretchBltMode(&to, mode);
    return StretchBlt(&to, 0, 0, dst.width(), dst.height(), &from, 0, 0, src.width(), src.height(),
                      SRCCOPY);
}

// An opaque disc on transparent ground whose hidden colour is `ground`; shrunk by a
// fraction, the edge pixels are partly transparent and must keep the disc's colour, never
// take the ground's (a cyan or dark fringe once composited).
TEST(StretchAlpha, AHardEdgeOnTransparentGroundHasNoFringeAfterAShrink) {
    const Pixel disc = Argb(255, 200, 30, 20);
    // The three grounds are equally clear and differ only in hidden colour, so any difference they
    // make in the result comes from averaging colour without weighing it by alpha.
    for (const Pixel ground : {Argb(0, 0, 255, 255), Argb(0, 0, 0, 0), Argb(0, 255, 255, 255)}) {
        Bitmap src = Make(301, 203, ground, true);
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                if (std::hypot(x - 150.3, y - 101.7) < 80)
                    src.row(y)[x] = disc;
        // The sizes shrink by about 3.1, 7.5 and 1.007 times. None divides the source evenly, so
        // destination pixels straddle the disc's edge.
        for (const auto& size : {std::pair{97, 65}, std::pair{40, 27}, std::pair{299, 201}}) {
            SCOPED_TRACE(std::to_string(size.first) + " × " + std::to_string(size.second));
            // The target starts opaque navy without alpha. The stretch has to replace it and turn
            // the flag on; navy mixed into the edge would count as off colour.
            Bitmap dst = Make(size.first, size.second, Rgb(0, 0, 128), false);
            ASSERT_TRUE(Stretch(dst, src));
            EXPECT_TRUE(dst.has_alpha());
            int partial = 0, off_colour = 0;
            for (int y = 0; y < dst.height(); ++y)
                for (int x = 0; x < dst.width(); ++x) {
                    const Pixel p = dst.row(y)[x];
                    // A wholly clear pixel has no visible colour to compare.
                    if (AlphaOf(p) == 0)
                        continue;
                    partial += AlphaOf(p) < 255;
                    off_colour += std::abs(RedOf(p) - 200) > 1 || std::abs(GreenOf(p) - 30) > 1 ||
                                  std::abs(BlueOf(p) - 20) > 1;
                }
            // Without enough partly transparent pixels the colour check would pass without having
            // tested an edge.
            EXPECT_GT(partial, 10);
            EXPECT_EQ(off_colour, 0);
        }
    }
}

// The area average of premultiplied colour and of alpha, against the double-precision
// reference run on the premultiplied channels and on alpha alone.
TEST(StretchAlpha, AveragesPremultipliedColourAndGivesStraightAlphaBack) {
    std::mt19937 random(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 40; ++round) {
        const int sw = pick(1, 200), sh = pick(1, 200), dw = pick(1, 150), dh = pick(1, 150);
        Bitmap src = Make(sw, sh, 0, true);
        Bitmap premultiplied = Make(sw, sh, 0, false), alpha = Make(sw, sh, 0, false);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                // About one pixel in four is forced wholly clear, so clear and covered pixels
                // often meet within one average.
                const int a = pick(0, 3) == 0 ? 0 : pick(0, 255);
                const int r = pick(0, 255), g = pick(0, 255), b = pick(0, 255);
                src.row(y)[x] = Argb(a, r, g, b);
                // Integer premultiplication rounded to nearest: c = 200 with a = 128 gives (25600
                // + 127) / 255 = 100.
                auto pm = [a](int c) { return (c * a + 127) / 255; };
                premultiplied.row(y)[x] = Rgb(pm(r), pm(g), pm(b));
                alpha.row(y)[x] = Rgb(a, a, a);
            }
        Bitmap dst = Make(dw, dh, 0, false);
        ASSERT_TRUE(Stretch(dst, src));
        const testing::ReferenceRequest request{0,          0,          double(sw), double(sh),
                                                double(sw), double(sh), dw,         dh};
        // The source rectangle is the whole bitmap, so the reference has a value for every pixel
        // and can be read unchecked. The alpha bitmap repeats alpha in all three channels, so
        // channel 0 is enough.
        const auto colour = testing::ReferenceStretch(premultiplied.view(), request);
        const auto coverage = testing::ReferenceStretch(alpha.view(), request);
        int far = 0;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                const Pixel p = dst.row(y)[x];
                const std::size_t i = std::size_t(y) * std::size_t(dw) + std::size_t(x);
                const double a = (*coverage[i])[0];
                far += std::abs(AlphaOf(p) - a) > 1.0;
                if (a < 32)
                    continue;  // the straight colour of a nearly clear pixel is coarse
                const int got[3] = {BlueOf(p), GreenOf(p), RedOf(p)};
                // Dividing by alpha magnifies an error of one premultiplied level to 255 / a
                // levels, so the tolerance grows as alpha falls: 2 levels at a = 255, about 9 at a
                // = 32.
                for (int k = 0; k < 3; ++k)
                    far +=
                        std::abs(got[k] - (*colour[i])[std::size_t(k)] * 255 / a) > 1.0 + 255.0 / a;
            }
        EXPECT_EQ(far, 0) << sw << " × " << sh << " → " << dw << " × " << dh;
    }
}

TEST(StretchAlpha, NearestPixelsAndWholeCoverKeepAlphaExactly) {
    Bitmap src = Make(3, 2, 0, true);
    const Pixel pixels[6] = {Argb(0, 1, 2, 3),      Argb(1, 250, 0, 9),     Argb(128, 7, 8, 9),
                             Argb(255, 10, 20, 30), Argb(37, 200, 100, 50), Argb(254, 0, 0, 0)};
    for (int i = 0; i < 6; ++i)
        src.row(i / 3)[i % 3] = pixels[i];
    Bitmap twice = Make(6, 4, Rgb(0, 0, 0), false);
    ASSERT_TRUE(Stretch(twice, src, COLORONCOLOR));
    EXPECT_TRUE(twice.has_alpha());
    // At exactly twice the size each source pixel fills a 2 × 2 block: destination (5, 3) takes
    // pixels[1 * 3 + 2], the last one. Even the clear pixel must keep its hidden colour 1, 2, 3.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(twice.row(y)[x], pixels[(y / 2) * 3 + x / 2]) << x << ", " << y;
    // An opaque picture drawn over all of it leaves it opaque again; over a part, not.
    Bitmap opaque = Make(6, 4, Rgb(5, 6, 7), false);
    Bitmap part = Make(2, 2, Rgb(5, 6, 7), false);
    {
        DeviceContext to(&twice), from(&part);
        ASSERT_TRUE(StretchBlt(&to, 0, 0, 2, 2, &from, 0, 0, 2, 2, SRCCOPY));
    }
    EXPECT_TRUE(twice.has_alpha());
    ASSERT_TRUE(Stretch(twice, opaque));
    // The picture without alpha has now covered all 6 × 4 pixels, so no older alpha is left and
    // the flag must go off. The 2 × 2 part before it left 20 pixels untouched and the flag on.
    EXPECT_FALSE(twice.has_alpha());
}

TEST(StretchAlpha, ThreadCountDoesNotChangeTheResult) {
    std::minstd_rand random(3);
    Bitmap src = Make(1999, 1201, 0, true);
    // The generator yields 31 bits, so a second draw shifted by 16 is mixed in to vary the top
    // byte, here the alpha, over its full range.
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.row(y)[x] = Pixel(random()) ^ (Pixel(random()) << 16);
    std::vector<std::vector<Pixel>> results;
    for (int workers : {1, 3, 8}) {
        // The count holds until the end of this loop body, so it covers the stretch. The first
        // run, with one worker, is what the others are compared with.
        const kernel::ScopedWorkerCount count(workers);
        Bitmap dst = Make(641, 479, 0, false);
        ASSERT_TRUE(Stretch(dst, src));
        std::vector<Pixel> out;
        for (int y = 0; y < dst.height(); ++y)
            out.insert(out.end(), dst.row(y), dst.row(y) + dst.width());
        results.push_back(std::move(out));
    }
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[2], results[0]);
}

}  // namespace
}  // namespace gdi
