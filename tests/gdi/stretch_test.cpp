/*
 * Tests StretchBlt on opaque bitmaps, mostly in halftone mode. Destinations are filled with a
 * sentinel whose top byte is 0, while written pixels carry 255 there, so a test can tell a wrong
 * colour from a pixel that was missed or should have been left alone. Small cases have expected
 * levels worked out by hand; larger ones are compared with the double-precision reference within
 * one level. The rest compare the stretch with itself under clipping, logical scaling, different
 * worker counts and a shared bitmap, then cover the nearest-pixel modes, refused calls and the
 * mode setting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/kernel/worker_pool.h"
#include "stretch_reference.h"

namespace gdi {
namespace {

constexpr Pixel kSentinel = 0x00123456;  // unused byte 0, which no written pixel keeps

// The default fill marks every pixel as unwritten, so a destination needs no further preparation.
Bitmap MakeBitmap(int width, int height, Pixel colour = kSentinel) {
    auto made = Bitmap::Create(width, height);
    EXPECT_TRUE(made.ok());
    made->Fill(colour);
    return std::move(made).value();
}

// A diagonal gradient in each channel with noise on top, so that both smooth and busy areas
// are tested; the unused byte is random too, to show it never leaks into the output.
Bitmap GradientNoise(int width, int height, unsigned seed) {
    Bitmap bitmap = MakeBitmap(width, height);
    std::minstd_rand random(seed);
    for (int y = 0; y < height; ++y) {
        Pixel* row = bitmap.row(y);
        for (int x = 0; x < width; ++x) {
            const unsigned noise = unsigned(random());
            // The gradient stays below 200 and the noise adds at most 55, so red and green reach
            // 254 at most; blue reaches 99 + 155 = 254. No channel can spill into its neighbour
            // when the pixel is packed.
            const int r = int(200.0 * x / width) + int(noise % 56);
            const int g = int(200.0 * y / height) + int((noise >> 8) % 56);
            const int b = int(100.0 * (x + y) / (width + height)) + int((noise >> 16) % 156);
            // The generator's values stay below 2^31, so the source's top byte is at most 127. If
            // it leaked into a result it could not pass for the 255 of a written pixel.
            row[x] = (Pixel(noise >> 24) << 24) | (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b);
        }
    }
    return bitmap;
}

// Stretches all of `src` (at the given logical size, 0 for its own) onto all of `dst` in
// halftone mode.
bool StretchWhole(Bitmap& dst, Bitmap& src, int logical_w = 0, int logical_h = 0,
                  int mode = HALFTONE) {
    DeviceContext to(&dst), from(&src);
    // This must come before the logical size is read back below, since zeros are replaced there by
    // the bitmap's own size.
    from.SetLogicalSize(logical_w, logical_h);
    SetStretchBltMode(&to, mode);
    return StretchBlt(&to, 0, 0, dst.width(), dst.height(), &from, 0, 0, from.logical_width(),
                      from.logical_height(), SRCCOPY);
}

// The order is blue, green, red, as in the reference. The top byte is left out, since it is noise
// in the sources.
std::array<double, 3> ChannelMeans(const Bitmap& bitmap) {
    std::array<double, 3> sum{};
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const Pixel p = bitmap.row(y)[x];
            sum[0] += BlueOf(p);
            sum[1] += GreenOf(p);
            sum[2] += RedOf(p);
        }
    }
    for (double& s : sum)
        s /= double(bitmap.width()) * bitmap.height();
    return sum;
}

// Copies row by row through row(), so nothing is assumed about how one row follows another in
// memory. Only the visible pixels are compared.
std::vector<Pixel> PixelsOf(const Bitmap& bitmap) {
    std::vector<Pixel> out;
    for (int y = 0; y < bitmap.height(); ++y)
        out.insert(out.end(), bitmap.row(y), bitmap.row(y) + bitmap.width());
    return out;
}

// Each mean is a quarter of a sum of four, so the fraction is 0, 0.25, 0.5 or 0.75 and the
// rounding rule shows: 10 + 20 + 30 + 41 = 101 gives 25.25 and 25, while 1 + 2 + 3 + 4 = 10 gives
// 2.5 and 3.
TEST(StretchBltHalftone, TwoByTwoToOneIsTheMeanRoundedHalfUp) {
    struct Case {
        int a, b, c, d, mean;
    };
    // One case per channel and pass: B, G, R take cases i, i + 1, i + 2 of the table.
    const std::vector<Case> cases = {
        {0, 0, 0, 1, 0},                                              // 0.25
        {0, 0, 1, 1, 1},                                              // 0.5 goes up
        {0, 1, 1, 1, 1},                                              // 0.75
        {10, 20, 30, 41, 25},                                         // 25.25
        {255, 255, 255, 254, 255},                                    // 254.75
        {255, 255, 255, 255, 255}, {0, 0, 0, 0, 0}, {1, 2, 3, 4, 3},  // 2.5 goes up
    };
    // Eight cases give six passes. The channels of a pass hold different cases, so swapped
    // channels or a carry from one into the next would show.
    for (std::size_t i = 0; i + 2 < cases.size(); ++i) {
        const Case& b = cases[i];
        const Case& g = cases[i + 1];
        const Case& r = cases[i + 2];
        Bitmap src = MakeBitmap(2, 2);
        // The source's top byte is cleared while the expected value has it at 255, so the stretch
        // has to set that byte itself.
        src.row(0)[0] = Rgb(r.a, g.a, b.a) & 0x00FFFFFF;
        src.row(0)[1] = Rgb(r.b, g.b, b.b) & 0x00FFFFFF;
        src.row(1)[0] = Rgb(r.c, g.c, b.c) & 0x00FFFFFF;
        src.row(1)[1] = Rgb(r.d, g.d, b.d) & 0x00FFFFFF;
        Bitmap dst = MakeBitmap(1, 1);
        ASSERT_TRUE(StretchWhole(dst, src));
        EXPECT_EQ(dst.row(0)[0], Rgb(r.mean, g.mean, b.mean)) << "case " << i;
    }
}

// An average of equal pixels is that pixel only if the weights sum to exactly one after rounding
// to fixed precision. A sum slightly off would move some level by one, so no tolerance is allowed
// here.
TEST(StretchBltHalftone, ConstantImageStaysExactlyConstant) {
    struct Case {
        int src_w, src_h, dst_w, dst_h, logical_w, logical_h;
    };
    // The shapes include single pixels, single rows and columns, and shrinks of thousands to one:
    // 20000 → 3 gives each output pixel about 6667 source columns. The last two have logical sizes
    // that differ from the bitmap's, 51 units over 13 pixels for instance.
    const Case cases[] = {
        {1, 1, 1, 1, 0, 0},          {1, 1, 37, 5, 0, 0},
        {7, 3, 1, 1, 0, 0},          {1, 500, 1, 7, 0, 0},
        {500, 1, 7, 1, 0, 0},        {3, 1, 400, 1, 0, 0},
        {1024, 768, 800, 601, 0, 0}, {97, 30, 100, 31, 0, 0},
        {640, 480, 239, 181, 0, 0},  {333, 17, 1000, 5, 0, 0},
        {5, 333, 2, 1000, 0, 0},     {3000, 2, 1, 1, 0, 0},
        {20000, 3, 3, 2, 0, 0},      {250, 188, 240, 180, 1000, 750},
        {13, 11, 17, 19, 51, 44},
    };
    const Pixel colours[] = {Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(1, 128, 254), Rgb(77, 3, 200)};
    for (const Case& c : cases) {
        for (Pixel colour : colours) {
            Bitmap src = MakeBitmap(c.src_w, c.src_h, colour & 0x00FFFFFF);
            Bitmap dst = MakeBitmap(c.dst_w, c.dst_h);
            ASSERT_TRUE(StretchWhole(dst, src, c.logical_w, c.logical_h));
            const auto pixels = PixelsOf(dst);
            // Whole pixels are compared, so an unwritten one, with top byte 0, counts as wrong
            // too.
            const auto wrong =
                std::count_if(pixels.begin(), pixels.end(), [&](Pixel p) { return p != colour; });
            EXPECT_EQ(wrong, 0) << c.src_w << "×" << c.src_h << " → " << c.dst_w << "×" << c.dst_h
                                << " colour " << std::hex << colour;
        }
    }
}

// In an area average each source pixel has the same total weight over the whole picture, so a
// shrink leaves the mean of a channel unchanged but for rounding. Weights that favour some columns
// or rows would move it.
TEST(StretchBltHalftone, ShrinkKeepsTheChannelMeans) {
    struct Case {
        int src_w, src_h, dst_w, dst_h;
    };
    // The first shrinks by 1.28 times, where spans cover parts of two or three pixels; the second
    // by about 7.5 times.
    for (const Case c : {Case{1024, 768, 800, 600}, Case{6000, 4000, 800, 533}}) {
        Bitmap src = GradientNoise(c.src_w, c.src_h, 7);
        Bitmap dst = MakeBitmap(c.dst_w, c.dst_h);
        ASSERT_TRUE(StretchWhole(dst, src));
        const auto before = ChannelMeans(src);
        const auto after = ChannelMeans(dst);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(after[std::size_t(k)], before[std::size_t(k)], 1.0)
                << c.src_w << " → " << c.dst_w << " channel " << k;
    }
}

// One trial for ExpectMatchesReference. The source rectangle must lie inside the logical size:
// then every destination pixel has a source, and the check may demand that all of them are
// written.
struct ReferenceCase {
    int src_w, src_h;                // source bitmap
    int logical_w, logical_h;        // its logical size
    int sx, sy, sw, sh;              // source rectangle, logical, inside the logical size
    int dst_x, dst_y, dst_w, dst_h;  // destination rectangle inside a larger bitmap
};

// Checks the stretch against the reference within one level, and that exactly the
// destination rectangle was written.
void ExpectMatchesReference(const ReferenceCase& c, unsigned seed) {
    const std::string what = std::to_string(c.src_w) + "×" + std::to_string(c.src_h) + " (" +
                             std::to_string(c.sx) + "," + std::to_string(c.sy) + " " +
                             std::to_string(c.sw) + "×" + std::to_string(c.sh) + " of " +
                             std::to_string(c.logical_w) + "×" + std::to_string(c.logical_h) +
                             ") → " + std::to_string(c.dst_w) + "×" + std::to_string(c.dst_h);
    Bitmap src = GradientNoise(c.src_w, c.src_h, seed);
    // The bitmap reaches 3 columns and 2 rows past the rectangle, so writing too far right or down
    // is seen even when the rectangle starts at 0, 0.
    Bitmap dst = MakeBitmap(c.dst_x + c.dst_w + 3, c.dst_y + c.dst_h + 2);
    DeviceContext to(&dst), from(&src);
    from.SetLogicalSize(c.logical_w, c.logical_h);
    SetStretchBltMode(&to, HALFTONE);
    ASSERT_TRUE(
        StretchBlt(&to, c.dst_x, c.dst_y, c.dst_w, c.dst_h, &from, c.sx, c.sy, c.sw, c.sh, SRCCOPY))
        << what;
    // The reference knows nothing of the destination's position; its pixel 0 is the rectangle's
    // corner, so dst_x and dst_y are subtracted when indexing below.
    const auto expected = testing::ReferenceStretch(
        src.view(), {double(c.sx), double(c.sy), double(c.sw), double(c.sh), double(c.logical_w),
                     double(c.logical_h), c.dst_w, c.dst_h});
    int far = 0, unwritten = 0, stray = 0;
    for (int y = 0; y < dst.height(); ++y) {
        for (int x = 0; x < dst.width(); ++x) {
            const Pixel p = dst.row(y)[x];
            const bool inside =
                x >= c.dst_x && x < c.dst_x + c.dst_w && y >= c.dst_y && y < c.dst_y + c.dst_h;
            if (!inside) {
                // Outside the rectangle the sentinel must survive whole, top byte included.
                stray += p != kSentinel;
                continue;
            }
            const auto& want = expected[std::size_t(y - c.dst_y) * std::size_t(c.dst_w) +
                                        std::size_t(x - c.dst_x)];
            // Checked before the value is read below. It can fail only if the case breaks the rule
            // that the source rectangle lies inside the logical size.
            ASSERT_TRUE(want.has_value()) << what;
            // A pixel without 255 in its top byte was missed or got the source's byte. It is
            // counted once here, and its colours are not compared as well.
            if ((p >> 24) != 0xFF) {
                ++unwritten;
                continue;
            }
            const int got[3] = {BlueOf(p), GreenOf(p), RedOf(p)};
            // One level is allowed because the stretch rounds to whole levels while the reference
            // keeps its fractions. Channels are counted separately, so one bad pixel can add up to
            // 3.
            for (int k = 0; k < 3; ++k)
                far += std::abs(got[k] - (*want)[std::size_t(k)]) > 1.0;
        }
    }
    EXPECT_EQ(far, 0) << what;
    EXPECT_EQ(unwritten, 0) << what;
    EXPECT_EQ(stray, 0) << what;
}

TEST(StretchBltHalftone, MatchesTheReferenceForChosenShapes) {
    const ReferenceCase cases[] = {
        {1, 1000, 1, 1000, 0, 0, 1, 1000, 2, 1, 1, 7},       // 1 × N shrink
        {1000, 1, 1000, 1, 0, 0, 1000, 1, 1, 2, 7, 1},       // N × 1 shrink
        {1, 5, 1, 5, 0, 0, 1, 5, 0, 0, 3, 20},               // 1 × N enlarged
        {5, 1, 5, 1, 0, 0, 5, 1, 0, 0, 23, 2},               // N × 1 enlarged
        {1, 1, 1, 1, 0, 0, 1, 1, 4, 4, 9, 3},                // one pixel everywhere
        {31000, 2, 31000, 2, 0, 0, 31000, 2, 1, 1, 800, 1},  // very wide source
        {31000, 2, 31000, 2, 0, 0, 31000, 2, 0, 0, 1, 1},
        {31000, 2, 31000, 2, 0, 0, 31000, 2, 0, 0, 800, 5},  // shrink × enlarge
        {20, 900, 20, 900, 0, 0, 20, 900, 0, 0, 300, 40},    // enlarge × shrink
        {1024, 768, 1024, 768, 0, 0, 1024, 768, 0, 0, 800, 600},
        {1500, 1000, 6000, 4000, 0, 0, 6000, 4000, 0, 0, 800, 533},  // a quarter-scale decode
        {1001, 11, 5000, 55, 3, 7, 4990, 41, 2, 3, 333, 4},
        {9, 7, 9, 7, 1, 1, 7, 5, 0, 0, 9, 7},  // near 1:1, offset
    };
    unsigned seed = 1;
    // Each shape gets its own noise, the same on every run. A failed assertion inside the helper
    // ends only that shape, so the ones after it are still tried.
    for (const ReferenceCase& c : cases)
        ExpectMatchesReference(c, seed++);
}

TEST(StretchBltHalftone, MatchesTheReferenceForRandomFractionalRectangles) {
    std::mt19937 random(2024);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 150; ++round) {
        ReferenceCase c{};
        // A fixed generator seed makes the 150 shapes repeat from run to run, and a failure prints
        // the whole shape, so it can be copied into the table of chosen shapes.
        c.src_w = pick(1, 300);
        c.src_h = pick(1, 300);
        // Logical sizes from a third to four times the bitmap's, so that logical units fall
        // at fractional bitmap positions.
        c.logical_w = std::max(1, c.src_w * pick(1, 12) / 3);
        // The division drops the fraction, so a bitmap one pixel high with a factor of 1 would get
        // a logical height of 0; max keeps it at 1.
        c.logical_h = std::max(1, c.src_h * pick(1, 12) / 3);
        // The start stops one unit before the end, so at least one unit is left for the size: with
        // 40 units sx is at most 39, and sw is then picked from 1 to 1.
        c.sx = pick(0, c.logical_w - 1);
        c.sy = pick(0, c.logical_h - 1);
        c.sw = pick(1, c.logical_w - c.sx);
        c.sh = pick(1, c.logical_h - c.sy);
        c.dst_x = pick(0, 3);
        c.dst_y = pick(0, 3);
        c.dst_w = pick(1, 260);
        c.dst_h = pick(1, 260);
        ExpectMatchesReference(c, unsigned(round));
    }
}

// A source of four columns coloured 10, 20, 30, 40 (each channel), a row high or more.
Bitmap Columns(int height) {
    Bitmap bitmap = MakeBitmap(4, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 4; ++x)
            bitmap.row(y)[x] = Rgb(10 * (x + 1), 10 * (x + 1), 10 * (x + 1));
    return bitmap;
}

// Pixels whose source lies beyond the bitmap keep their old content, and a pixel only partly
// inside averages the part that exists. The call succeeds even when nothing at all is drawn.
TEST(StretchBltHalftone, SourcePastTheBitmapLeavesThosePixelsAlone) {
    struct Case {
        const char* what;
        int src_x, src_w, dst_w;
        std::vector<int> expected;  // each column's level, or -1 for untouched
    };
    // Enlarging samples half a pixel before the centre: centre 0.75 reads at 0.25, so 0.75 * 10 +
    // 0.25 * 20 = 12.5 gives 13. In the fifth case centre 1.75 would mix 20 and 30 into 23 if the
    // rectangle's end did not hold it at 20.
    const Case cases[] = {
        // Spans of 2 source pixels: [0,2) and [2,4) inside, [4,6) and [6,8) beyond.
        {"shrink", 0, 8, 4, {15, 35, -1, -1}},
        // Spans of 2.5: [0,2.5) mean 18, [2.5,5) averages only [2.5,4): 36.67, [5,7.5) beyond.
        {"shrink partly inside", 0, 10, 4, {18, 37, -1, -1}},
        // Starting before the bitmap: [-2,0) beyond, [0,2) inside.
        {"shrink from the left", -2, 6, 3, {-1, 15, 35}},
        // Centres at 0.25, 0.75, ..., 7.75: those below 4 are written; halves round up.
        {"enlarge", 0, 8, 16, {10, 13, 18, 23, 28, 33, 38, 40, -1, -1, -1, -1, -1, -1, -1, -1}},
        // Centres at -0.75, -0.25, 0.25, ...: the first two lie before the bitmap, and the
        // rectangle ends at pixel 1, where sampling is clamped.
        {"enlarge from the left", -1, 3, 6, {-1, -1, 10, 13, 18, 20}},
        {"wholly beyond", 4, 4, 3, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        // Both rows are alike, so averaging them into the single output row leaves the levels as
        // they are and only the horizontal work shows.
        Bitmap src = Columns(2);
        Bitmap dst = MakeBitmap(c.dst_w, 1);
        DeviceContext to(&dst), from(&src);
        SetStretchBltMode(&to, HALFTONE);
        ASSERT_TRUE(StretchBlt(&to, 0, 0, c.dst_w, 1, &from, c.src_x, 0, c.src_w, 2, SRCCOPY))
            << c.what;
        for (int x = 0; x < c.dst_w; ++x) {
            const Pixel want = c.expected[std::size_t(x)] < 0
                                   ? kSentinel
                                   : Rgb(c.expected[std::size_t(x)], c.expected[std::size_t(x)],
                                         c.expected[std::size_t(x)]);
            EXPECT_EQ(dst.row(0)[x], want) << c.what << " column " << x;
        }
    }
}

// Clipping may only choose which pixels are drawn. If the source were mapped afresh from the
// visible part, its sampling positions would shift, so the comparison is exact rather than within
// a level.
TEST(StretchBltHalftone, ClippedDestinationMatchesTheUnclippedPicture) {
    Bitmap src = GradientNoise(300, 200, 3);
    Bitmap whole = MakeBitmap(130, 90);
    {
        DeviceContext to(&whole), from(&src);
        SetStretchBltMode(&to, HALFTONE);
        ASSERT_TRUE(StretchBlt(&to, 0, 0, 130, 90, &from, 0, 0, 300, 200, SRCCOPY));
    }
    // The same rectangle drawn at (-20, -10) onto a 100 × 70 bitmap: its part on the bitmap
    // must match, pixel for pixel.
    Bitmap clipped = MakeBitmap(100, 70);
    // At this offset the rectangle runs past all four sides: columns 20 to 119 and rows 10 to 79
    // of the full picture remain. Pixel (0, 0) must equal (20, 10) of the whole.
    DeviceContext to(&clipped), from(&src);
    SetStretchBltMode(&to, HALFTONE);
    ASSERT_TRUE(StretchBlt(&to, -20, -10, 130, 90, &from, 0, 0, 300, 200, SRCCOPY));
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(clipped.row(y)[x], whole.row(y + 10)[x + 20]) << x << "," << y;
    // Drawn at (40, 30) it covers only the bitmap's lower right.
    Bitmap corner = MakeBitmap(100, 70);
    DeviceContext to_corner(&corner);
    SetStretchBltMode(&to_corner, HALFTONE);
    ASSERT_TRUE(StretchBlt(&to_corner, 40, 30, 130, 90, &from, 0, 0, 300, 200, SRCCOPY));
    // Only 60 × 40 pixels are covered here; everything left of column 40 or above row 30 must
    // still hold the sentinel.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(corner.row(y)[x], x >= 40 && y >= 30 ? whole.row(y - 30)[x - 40] : kSentinel)
                << x << "," << y;
}

TEST(StretchBltHalftone, DestinationLogicalSizeScalesTheRectangle) {
    Bitmap src = GradientNoise(300, 200, 9);
    Bitmap direct = MakeBitmap(50, 40);
    ASSERT_TRUE(StretchWhole(direct, src));
    // Twice as many logical units as pixels: the logical rectangle 100 × 80 is the bitmap.
    Bitmap scaled = MakeBitmap(50, 40);
    DeviceContext to(&scaled), from(&src);
    // Two units make a pixel on both axes, so the result must equal the direct stretch exactly,
    // with no extra rounding from the conversion.
    to.SetLogicalSize(100, 80);
    SetStretchBltMode(&to, HALFTONE);
    ASSERT_TRUE(StretchBlt(&to, 0, 0, 100, 80, &from, 0, 0, 300, 200, SRCCOPY));
    EXPECT_TRUE(PixelsOf(scaled) == PixelsOf(direct));
    // A logical rectangle narrower than one pixel draws nothing and is no error.
    Bitmap untouched = MakeBitmap(50, 40);
    DeviceContext to_untouched(&untouched);
    // A pixel is 100 units wide and high here, so a rectangle of 40 units comes to 0.4 of a pixel.
    to_untouched.SetLogicalSize(5000, 4000);
    SetStretchBltMode(&to_untouched, HALFTONE);
    ASSERT_TRUE(StretchBlt(&to_untouched, 0, 0, 40, 40, &from, 0, 0, 300, 200, SRCCOPY));
    const auto pixels = PixelsOf(untouched);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kSentinel), 50 * 40);
}

TEST(StretchBltHalftone, ThreadCountDoesNotChangeTheResult) {
    struct Case {
        int src_w, src_h, dst_w, dst_h;
    };
    // The three shapes shrink both axes, enlarge both, and shrink one by a single column while
    // enlarging the other by a single row.
    for (const Case c :
         {Case{2000, 1500, 640, 480}, Case{400, 300, 1900, 1400}, Case{3000, 700, 2999, 701}}) {
        Bitmap src = GradientNoise(c.src_w, c.src_h, 11);
        std::vector<std::vector<Pixel>> results;
        for (int workers : {1, 2, 7, 0}) {
            const kernel::ScopedWorkerCount count(workers);
            Bitmap dst = MakeBitmap(c.dst_w, c.dst_h);
            ASSERT_TRUE(StretchWhole(dst, src));
            results.push_back(PixelsOf(dst));
        }
        // The one-worker run is the yardstick. Equality is exact, so the way the work is divided
        // must not affect rounding.
        for (std::size_t k = 1; k < results.size(); ++k)
            EXPECT_TRUE(results[k] == results[0]) << c.src_w << " → " << c.dst_w << " run " << k;
    }
}

// Drawing a bitmap onto itself must give what drawing from a separate copy gives. Pixels already
// written must not feed the averages still to come, although the two rectangles overlap.
TEST(StretchBltHalftone, SourceMayBeTheDestinationBitmap) {
    Bitmap picture = GradientNoise(200, 100, 5);
    Bitmap copy = MakeBitmap(200, 100);
    for (int y = 0; y < 100; ++y)
        std::memcpy(copy.row(y), picture.row(y), 200 * sizeof(Pixel));
    // This starts as the same picture, not as sentinels, because the final comparison also covers
    // the border the 150 × 90 rectangle leaves alone.
    Bitmap expected = MakeBitmap(200, 100);
    for (int y = 0; y < 100; ++y)
        std::memcpy(expected.row(y), picture.row(y), 200 * sizeof(Pixel));
    {
        DeviceContext to(&expected), from(&copy);
        SetStretchBltMode(&to, HALFTONE);
        ASSERT_TRUE(StretchBlt(&to, 10, 5, 150, 90, &from, 0, 0, 200, 100, SRCCOPY));
    }
    // One context serves as both source and destination. This comes last because it overwrites the
    // picture that both copies were taken from.
    DeviceContext self(&picture);
    SetStretchBltMode(&self, HALFTONE);
    ASSERT_TRUE(StretchBlt(&self, 10, 5, 150, 90, &self, 0, 0, 200, 100, SRCCOPY));
    EXPECT_TRUE(PixelsOf(picture) == PixelsOf(expected));
}

TEST(StretchBltNearest, TakesThePixelUnderEachCentre) {
    struct Case {
        int src_w, dst_w;
        std::vector<int> levels;
    };
    // The level is that of the pixel whose span holds the centre, and a centre on a boundary
    // belongs to the pixel on its right: for 4 → 3 the middle centre is exactly 2 and takes the
    // third column, 30.
    const Case cases[] = {
        {4, 2, {20, 40}},  // centres at 1 and 3
        {4, 4, {10, 20, 30, 40}},
        {4, 8, {10, 10, 20, 20, 30, 30, 40, 40}},
        {4, 3, {10, 30, 40}},  // centres at 0.67, 2, 3.33
    };
    // The three modes must agree here: none of them mixes pixels, so only the source's own levels
    // may appear.
    for (int mode : {BLACKONWHITE, WHITEONBLACK, COLORONCOLOR}) {
        for (const Case& c : cases) {
            Bitmap src = Columns(3);
            Bitmap dst = MakeBitmap(c.dst_w, 2);
            ASSERT_TRUE(StretchWhole(dst, src, 0, 0, mode));
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < c.dst_w; ++x) {
                    const int level = c.levels[std::size_t(x)];
                    EXPECT_EQ(dst.row(y)[x], Rgb(level, level, level))
                        << "mode " << mode << " " << c.src_w << " → " << c.dst_w << " at " << x;
                }
        }
    }
}

TEST(StretchBlt, RefusesBadCallsAndChangesNothing) {
    Bitmap src = GradientNoise(8, 8, 1);
    Bitmap dst = MakeBitmap(4, 4);
    DeviceContext to(&dst), from(&src), empty;
    struct Case {
        const char* what;
        HDC dst, src;
        int w, h, sw, sh;
        std::uint32_t rop;
    };
    // Each row breaks one rule and keeps the other arguments valid, so a refusal can be traced to
    // that rule.
    const Case cases[] = {
        {"null destination", nullptr, &from, 4, 4, 8, 8, SRCCOPY},
        {"null source", &to, nullptr, 4, 4, 8, 8, SRCCOPY},
        {"destination without bitmap", &empty, &from, 4, 4, 8, 8, SRCCOPY},
        {"source without bitmap", &to, &empty, 4, 4, 8, 8, SRCCOPY},
        {"zero width", &to, &from, 0, 4, 8, 8, SRCCOPY},
        {"negative height", &to, &from, 4, -4, 8, 8, SRCCOPY},
        {"zero source width", &to, &from, 4, 4, 0, 8, SRCCOPY},
        {"negative source height", &to, &from, 4, 4, 8, -1, SRCCOPY},
        {"other raster operation", &to, &from, 4, 4, 8, 8, 0x00EE0086},
        {"huge coordinates", &to, &from, 4, 4, 2000000000, 8, SRCCOPY},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(StretchBlt(c.dst, 0, 0, c.w, c.h, c.src, 0, 0, c.sw, c.sh, c.rop)) << c.what;
        // The destination is checked after every call, as a refusal must come before anything is
        // written. All 4 × 4 = 16 pixels have to be sentinels still.
        const auto pixels = PixelsOf(dst);
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kSentinel), 16) << c.what;
    }
}

// Setting a mode returns the one it replaces, starting from BLACKONWHITE in a new context. Zero is
// not a mode, so it can stand for failure.
TEST(StretchBltMode, GetAndSetAnswerAsGdiDoes) {
    DeviceContext dc;
    EXPECT_EQ(GetStretchBltMode(&dc), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(&dc, HALFTONE), BLACKONWHITE);
    EXPECT_EQ(GetStretchBltMode(&dc), HALFTONE);
    EXPECT_EQ(SetStretchBltMode(&dc, COLORONCOLOR), HALFTONE);
    // 0 and 5 lie just outside the valid modes, 1 to 4. A refused value must leave the earlier
    // mode in force.
    for (int bad : {0, 5, -1}) {
        EXPECT_EQ(SetStretchBltMode(&dc, bad), 0) << bad;
        EXPECT_EQ(GetStretchBltMode(&dc), COLORONCOLOR) << bad;
    }
    // A null context has no mode to report or replace, so both calls answer with the failure
    // value.
    EXPECT_EQ(GetStretchBltMode(nullptr), 0);
    EXPECT_EQ(SetStretchBltMode(nullptr, HALFTONE), 0);
}

}  // namespace
}  // namespace gdi
