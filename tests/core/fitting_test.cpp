/*
 * Checks the arithmetic that fits a picture into a box. AspectRatio turns two sides into a ratio
 * text and the value of that text; OutputFit makes a canvas from the value and a box, and
 * PreviewFit a size and place for the preview. Both take the rule that makes a side whole as a
 * function, so the tests can swap Nearest for Truncate or Ceil and see where it acts. Tables pin
 * exact sizes, a sweep compares many more pictures with the proportion worked out in double, and
 * the last tests cover bad ratios, sides near the limit of int32 and boxes without area.
 */
#include "core/fitting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace core {
namespace {

// The surfaces' own rule: nearest, a half to even.
std::int32_t Nearest(float value) {
    return RoundHalfEven(value);
}
// A rule that always cuts the fraction off, to show that each step reads its own rule back.
std::int32_t Truncate(float value) {
    // The cast cuts toward zero, so 600.78 gives 600 where Nearest gives 601.
    return static_cast<std::int32_t>(value);
}
// Rounds up, so the smallest fraction adds a pixel: 450.75 gives 451.
std::int32_t Ceil(float value) {
    return static_cast<std::int32_t>(std::ceil(value));
}

// The ratio as OutputFit gets it in use, already rounded to seven significant digits. On failure
// it records the error and returns 0, a ratio that OutputFit refuses, so a caller's own check of
// the canvas stops the test.
double RatioOf(float width, float height) {
    const Result<Ratio> ratio = AspectRatio(width, height, '.');
    EXPECT_TRUE(ratio.ok()) << ratio.reason();
    return ratio.ok() ? ratio->value : 0;
}

// One row of expectations: the source's sides, the ratio text, the preview and the canvas for four
// boxes of 4:3. Each canvas takes the box's width when the picture is wider than tall and the
// box's height otherwise; the other side follows from the ratio and may pass the box, as 1000 ×
// 900 into 800 × 600 gives 800 × 720.
struct Picture {
    float width;
    float height;
    const char* ratio_text;
    // Given as width, height, left, top. Each preview in the table is centred on (482, 98), so a
    // height of 216 puts the top at 98 − 108 = −10, and a width of 135 puts the left at 482 − 67.5
    // = 414.5. Left and top therefore keep halves, while the sides are whole.
    PreviewPlacement preview;
    Box into_800x600;
    Box into_1280x960;
    Box into_1152x864;
    Box into_80x60;
};

// The source is the picture's own size.
const Picture kPictures[] = {
    {1024, 768, "1.333333", {240, 180, 362, 8}, {800, 600}, {1280, 960}, {1152, 864}, {80, 60}},
    {600, 800, "0.75", {135, 180, 414.5f, 8}, {450, 600}, {720, 960}, {648, 864}, {45, 60}},
    {1000, 900, "1.111111", {240, 216, 362, -10}, {800, 720}, {1280, 1152}, {1152, 1037}, {80, 72}},
    {500, 500, "1", {180, 180, 392, 8}, {600, 600}, {960, 960}, {864, 864}, {60, 60}},
    {2000, 100, "20", {240, 12, 362, 92}, {800, 40}, {1280, 64}, {1152, 58}, {80, 4}},
    {3000, 2000, "1.5", {240, 160, 362, 18}, {800, 533}, {1280, 853}, {1152, 768}, {80, 53}},
    // A side that would be 0 is 1.
    {2000, 1, "2000", {240, 1, 362, 97.5f}, {800, 1}, {1280, 1}, {1152, 1}, {80, 1}},
    {1, 400, "0.0025", {1, 180, 481.5f, 8}, {2, 600}, {2, 960}, {2, 864}, {1, 60}},
};

TEST(AspectFit, PicturesFitThePreviewAndEveryBox) {
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(std::to_string(int(p.width)) + " × " + std::to_string(int(p.height)));
        const Result<Ratio> ratio = AspectRatio(p.width, p.height, '.');
        ASSERT_TRUE(ratio.ok()) << ratio.reason();
        EXPECT_EQ(ratio->text, p.ratio_text);
        // The value must be that of the rounded text and not the raw quotient: 1024 ÷ 768 is held
        // as 1.333333. The loss is too small to move a side here, as 800 ÷ 1.333333 = 600.0002
        // still gives 600.
        EXPECT_EQ(ratio->value, std::stod(p.ratio_text));

        const Result<PreviewPlacement> preview = PreviewFit(ratio->value, Nearest);
        ASSERT_TRUE(preview.ok()) << preview.reason();
        EXPECT_EQ(preview->width, p.preview.width);
        EXPECT_EQ(preview->height, p.preview.height);
        EXPECT_EQ(preview->left, p.preview.left);
        EXPECT_EQ(preview->top, p.preview.top);

        const struct {
            Box box;
            Box expected;
        } fits[] = {{{800, 600}, p.into_800x600},
                    {{1280, 960}, p.into_1280x960},
                    {{1152, 864}, p.into_1152x864},
                    {{80, 60}, p.into_80x60}};
        // The same ratio value serves all four boxes; only the box changes between calls.
        for (const auto& fit : fits) {
            const Result<Box> canvas =
                OutputFit(ratio->value, fit.box.width, fit.box.height, Nearest);
            ASSERT_TRUE(canvas.ok()) << canvas.reason();
            EXPECT_EQ(canvas.value(), fit.expected) << "into " << fit.box.width;
        }
    }
}

TEST(AspectFit, NothingLoadedUsesTheHoldersInnerArea) {
    // 93 ÷ 26 = 3.57692307…, which seven significant digits cut to 3.576923.
    const Result<Ratio> ratio = AspectRatio(93, 26, '.');
    ASSERT_TRUE(ratio.ok());
    EXPECT_EQ(ratio->text, "3.576923");
    // 100 ÷ 3.576923 = 27.957 → 28.
    const Result<Box> canvas = OutputFit(ratio->value, 100, 100, Nearest);
    ASSERT_TRUE(canvas.ok());
    EXPECT_EQ(canvas.value(), (Box{100, 28}));
}

// Every fixed target and the custom box as the window starts (100 × 100), in the order of
// the window's column from "1280 х 960" down to "80 х 60", then the custom box.
constexpr Box kBoxes[] = {{1280, 960}, {1152, 864}, {800, 600}, {600, 450}, {400, 300}, {320, 240},
                          {240, 180},  {160, 120},  {120, 90},  {80, 60},   {100, 100}};

// Sizes that once came out a pixel off the box's side (1279 × 851, 159 × 106, 101 × 67,
// 301 × 200, 799 × 527, 809 × 42), and their portrait twins.
TEST(AspectFit, TheSideTakenFromTheBoxIsTheBoxsOwnOnEveryTarget) {
    const struct {
        float width;
        float height;
        // Expected canvases by position in kBoxes, so a change in that array's order must be
        // repeated in each row. A row that is too short still compiles and leaves its last boxes
        // at their defaults.
        Box into[std::size(kBoxes)];
    } cases[] = {
        {451,
         300,
         {{1280, 851},
          {1152, 766},
          {800, 532},
          {600, 399},
          {400, 266},
          {320, 213},
          {240, 160},
          {160, 106},
          {120, 80},
          {80, 53},
          {100, 67}}},
        {300,
         451,
         {{639, 960},
          {575, 864},
          {399, 600},
          {299, 450},
          {200, 300},
          {160, 240},
          {120, 180},
          {80, 120},
          {60, 90},
          {40, 60},
          {67, 100}}},
        {300,
         200,
         {{1280, 853},
          {1152, 768},
          {800, 533},
          {600, 400},
          {400, 267},
          {320, 213},
          {240, 160},
          {160, 107},
          {120, 80},
          {80, 53},
          {100, 67}}},
        {200,
         300,
         {{640, 960},
          {576, 864},
          {400, 600},
          {300, 450},
          {200, 300},
          {160, 240},
          {120, 180},
          {80, 120},
          {60, 90},
          {40, 60},
          {67, 100}}},
        {3640,
         2400,
         {{1280, 844},
          {1152, 760},
          {800, 527},
          {600, 396},
          {400, 264},
          {320, 211},
          {240, 158},
          {160, 105},
          {120, 79},
          {80, 53},
          {100, 66}}},
        {2400,
         3640,
         {{633, 960},
          {570, 864},
          {396, 600},
          {297, 450},
          {198, 300},
          {158, 240},
          {119, 180},
          {79, 120},
          {59, 90},
          {40, 60},
          {66, 100}}},
        {2000,
         100,
         {{1280, 64},
          {1152, 58},
          {800, 40},
          {600, 30},
          {400, 20},
          {320, 16},
          {240, 12},
          {160, 8},
          {120, 6},
          {80, 4},
          {100, 5}}},
        {100,
         2000,
         {{48, 960},
          {43, 864},
          {30, 600},
          {22, 450},
          {15, 300},
          {12, 240},
          {9, 180},
          {6, 120},
          {4, 90},
          {3, 60},
          {5, 100}}},
        // Never compared with the box's other side: taller than the box, and that stays.
        {1000,
         900,
         {{1280, 1152},
          {1152, 1037},
          {800, 720},
          {600, 540},
          {400, 360},
          {320, 288},
          {240, 216},
          {160, 144},
          {120, 108},
          {80, 72},
          {100, 90}}},
        {900,
         1000,
         {{864, 960},
          {778, 864},
          {540, 600},
          {405, 450},
          {270, 300},
          {216, 240},
          {162, 180},
          {108, 120},
          {81, 90},
          {54, 60},
          {90, 100}}},
        {1000,
         1,
         {{1280, 1},
          {1152, 1},
          {800, 1},
          {600, 1},
          {400, 1},
          {320, 1},
          {240, 1},
          {160, 1},
          {120, 1},
          {80, 1},
          {100, 1}}},
        {1,
         1000,
         {{1, 960},
          {1, 864},
          {1, 600},
          {1, 450},
          {1, 300},
          {1, 240},
          {1, 180},
          {1, 120},
          {1, 90},
          {1, 60},
          {1, 100}}},
        {1,
         1,
         {{960, 960},
          {864, 864},
          {600, 600},
          {450, 450},
          {300, 300},
          {240, 240},
          {180, 180},
          {120, 120},
          {90, 90},
          {60, 60},
          {100, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.width)) + " × " + std::to_string(int(c.height)));
        const double ratio = RatioOf(c.width, c.height);
        for (std::size_t i = 0; i < std::size(kBoxes); ++i) {
            // For 451 × 300 the ratio is 1.503333, and 1280 ÷ 1.503333 = 851.4 gives 851. For 100
            // × 2000 it is 0.05, and 0.05 × 450 = 22.5 is a tie that goes to the even 22.
            const Result<Box> canvas = OutputFit(ratio, kBoxes[i].width, kBoxes[i].height, Nearest);
            ASSERT_TRUE(canvas.ok()) << canvas.reason();
            EXPECT_EQ(canvas.value(), c.into[i])
                << "into " << kBoxes[i].width << " × " << kBoxes[i].height;
        }
    }
}

// Over many sizes, thin ones included, in both orientations: the box's side exactly, the
// other side the nearest whole number to the exact proportion (never 0).
TEST(AspectFit, TheOtherSideIsTheNearestToTheProportionForAnySize) {
    // Strips one pixel thin, lying and standing, and squares for each n, then ordinary sizes in
    // both orientations. The largest side, 65535, is still exact as a float, so the conversion
    // below loses nothing.
    std::vector<Box> pictures;
    for (int n : {1, 2, 3, 7, 99, 100, 101, 599, 601, 1279, 1281, 4000, 65535}) {
        pictures.push_back({1, n});
        pictures.push_back({n, 1});
        pictures.push_back({n, n});
    }
    for (int w : {451, 640, 1023, 1366, 3640, 4032, 6000})
        for (int h : {300, 427, 480, 768, 2400, 3024, 4000}) {
            pictures.push_back({w, h});
            pictures.push_back({h, w});
        }
    for (const Box& picture : pictures) {
        const double ratio = RatioOf(float(picture.width), float(picture.height));
        // Strictly greater, so a square counts as portrait and takes the box's height: 1 × 1 into
        // 1280 × 960 is 960 × 960.
        const bool landscape = picture.width > picture.height;
        for (const Box& box : kBoxes) {
            SCOPED_TRACE(std::to_string(picture.width) + " × " + std::to_string(picture.height) +
                         " into " + std::to_string(box.width) + " × " + std::to_string(box.height));
            const Result<Box> canvas = OutputFit(ratio, box.width, box.height, Nearest);
            ASSERT_TRUE(canvas.ok()) << canvas.reason();
            // Worked out from the sides themselves, past the seven-digit ratio, so that the
            // ratio's rounding is tested too. The cast to double comes first because a division of
            // ints would drop the fraction: 640 × 427 into 800 × 600 is 800 × 427 ÷ 640 = 533.75.
            const double exact = landscape ? double(box.width) * picture.height / picture.width
                                           : double(box.height) * picture.width / picture.height;
            const int taken = landscape ? canvas->width : canvas->height;
            const int other = landscape ? canvas->height : canvas->width;
            EXPECT_EQ(taken, landscape ? box.width : box.height);
            EXPECT_GE(other, 1);
            // A proportion below one half would round to 0 and is made 1 instead; raising `exact`
            // to 0.5 lets that 1 pass, as 1 − 0.5 = 0.5. The extra 1e-3 leaves room for the
            // rounded ratio, whose error of at most 5 parts in 10⁷ comes to 0.00064 on a side of
            // 1280.
            EXPECT_LE(std::abs(other - std::max(exact, 0.5)), 0.5 + 1e-3);
        }
    }
}

// Each step reads its own rule back: cut off, 800 ÷ 1.331606 = 600.78 gives 600, and the
// box's side stays 800 (once computed back as 1.331606 × 600 = 798.96 → 798).
TEST(AspectFit, TheOtherSideIsMadeWholeByTheSurfacesRule) {
    const double ratio = RatioOf(1028, 772);
    // The numbers below rest on this rounded value, so it is pinned first.
    EXPECT_EQ(ratio, 1.331606);
    const Result<Box> nearest = OutputFit(ratio, 800, 600, Nearest);
    ASSERT_TRUE(nearest.ok());
    EXPECT_EQ(nearest.value(), (Box{800, 601}));
    const Result<Box> truncated = OutputFit(ratio, 800, 600, Truncate);
    ASSERT_TRUE(truncated.ok());
    EXPECT_EQ(truncated.value(), (Box{800, 600}));
    // Portrait: 0.75 × 601 = 450.75, cut off to 450; the height stays 601.
    const Result<Box> portrait = OutputFit(0.75, 800, 601, Truncate);
    ASSERT_TRUE(portrait.ok());
    EXPECT_EQ(portrait.value(), (Box{450, 601}));
    // The same 450.75 rounded up: only the width changes with the rule, and the height stays the
    // box's own.
    const Result<Box> up = OutputFit(0.75, 800, 601, Ceil);
    ASSERT_TRUE(up.ok());
    EXPECT_EQ(up.value(), (Box{451, 601}));
}

TEST(AspectRatio, TextHasSevenSignificantDigitsAndTheLocaleSeparator) {
    // Digits count from the first one that is not zero, so 604 ÷ 804 has seven after the separator
    // and 2004 ÷ 104 has five. Zeros at the end are dropped, which makes 500 ÷ 500 plain "1", and
    // a number with more than seven whole digits is filled up with zeros.
    const struct {
        float width;
        float height;
        char separator;
        const char* text;
    } cases[] = {
        {1028, 772, '.', "1.331606"},
        {1028, 772, ',', "1,331606"},
        {604, 804, '.', "0.7512438"},
        {604, 804, ',', "0,7512438"},
        {2004, 104, ',', "19,26923"},
        {500, 500, ',', "1"},
        {1, 3, '.', "0.3333333"},
        {64000, 1, '.', "64000"},
        // 129 ÷ 128 = 1.0078125 exactly: the tie in the eighth digit goes to the even 2.
        {516, 512, '.', "1.007812"},
        {516, 512, ',', "1,007812"},
        // Below 0.0001 and from 10⁷ up the text is written out, never with an exponent.
        {1, 65535, '.', "0.00001525902"},
        {1, 10000, ',', "0,0001"},
        {123456789.0f, 1, '.', "123456800"},
        {0, 5, '.', "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<Ratio> ratio = AspectRatio(c.width, c.height, c.separator);
        ASSERT_TRUE(ratio.ok()) << ratio.reason();
        EXPECT_EQ(ratio->text, c.text);
        std::string point_text = c.text;
        // std::stod gets a point whatever separator the row uses, so both spellings of a ratio are
        // held to one value.
        for (char& ch : point_text) {
            ch = ch == ',' ? '.' : ch;
        }
        EXPECT_EQ(ratio->value, std::stod(point_text));
    }
}

TEST(AspectRatio, CommaTextReadsBackToTheSameValueAsPointText) {
    const Result<Ratio> comma = AspectRatio(1028, 772, ',');
    const Result<Ratio> point = AspectRatio(1028, 772, '.');
    ASSERT_TRUE(comma.ok() && point.ok());
    EXPECT_EQ(comma->value, point->value);
    const Result<double> read = ReadRatioText("1,331606", ',');
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), 1.331606);
    // Only the separator passed in is read: a point is refused where a comma is expected, and an
    // empty text is an error and not 0.
    EXPECT_FALSE(ReadRatioText("1.331606", ',').ok());
    EXPECT_FALSE(ReadRatioText("", '.').ok());
}

TEST(AspectRatio, ZeroHeightAndNonFiniteQuotientsAreErrors) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kMaxFloat = std::numeric_limits<float>::max();
    // Negative zero compares equal to zero and must be refused like it. A zero width over a real
    // height is not in this list: AspectRatio accepts 0 ÷ 5 as "0", and the fitting functions turn
    // that ratio down.
    const struct {
        float width;
        float height;
    } cases[] = {
        {100, 0},
        {0, 0},
        {100, -0.0f},
        {kInf, 100},
        {100, std::nanf("")},
        {std::nanf(""), 100},
        {kMaxFloat, 0.5f},  // overflows to infinity
    };
    for (const auto& c : cases) {
        const Result<Ratio> ratio = AspectRatio(c.width, c.height, '.');
        EXPECT_FALSE(ratio.ok()) << c.width << " / " << c.height;
        // The code is read only from a failed result, so a case that wrongly succeeds is reported
        // and the remaining ones still run.
        if (!ratio.ok()) {
            EXPECT_EQ(ratio.code(), core::Failure::OutOfRange) << ratio.reason();
        }
    }
}

TEST(AspectFit, BadRatiosAndHugeSidesAreErrors) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Zero, negative, infinite and NaN ratios are refused by both functions before any size comes
    // out.
    for (double ratio : {0.0, -1.5, kInf, -kInf, std::nan("")}) {
        EXPECT_FALSE(PreviewFit(ratio, Nearest).ok()) << ratio;
        EXPECT_FALSE(OutputFit(ratio, 800, 600, Nearest).ok()) << ratio;
    }
    // The other side never passes the box's own, so only single precision can carry it
    // out of int32: 2147483600 is in range as a double but rounds up to 2³¹ as a float.
    EXPECT_FALSE(OutputFit(1, 800, 2147483600, Nearest).ok());
    // The largest sides themselves are taken as they are.
    const Result<Box> widest = OutputFit(3, 2147483647, 600, Nearest);
    ASSERT_TRUE(widest.ok()) << widest.reason();
    EXPECT_EQ(widest.value(), (Box{2147483647, 715827904}));
    // Ratios far beyond any picture's still give a side of 1, not an error.
    const Result<Box> flat = OutputFit(1e40, 800, 600, Ceil);
    ASSERT_TRUE(flat.ok()) << flat.reason();
    EXPECT_EQ(flat.value(), (Box{800, 1}));
    // 600 × 1e-40 is nearest to 0, so the width of 1 comes from the lower limit on a side and not
    // from rounding.
    const Result<Box> tall = OutputFit(1e-40, 800, 600, Nearest);
    ASSERT_TRUE(tall.ok()) << tall.reason();
    EXPECT_EQ(tall.value(), (Box{1, 600}));
    // 2147483520 is 2³¹ − 128, the largest float below 2³¹, and so the largest computed side that
    // still fits int32.
    const Result<Box> fits = OutputFit(1, 800, 2147483520, Nearest);
    ASSERT_TRUE(fits.ok()) << fits.reason();
    EXPECT_EQ(fits.value(), (Box{2147483520, 2147483520}));
}

// The lower limit of 1 holds only for boxes with area: 0 ÷ 1.5 stays 0, and 0.75 × −100 = −75
// keeps its sign. A result that is ok() therefore does not promise positive sides, and code that
// needs them has to check the box or the canvas itself.
TEST(AspectFit, BoxesWithoutAreaGiveEmptySizesNotErrors) {
    const Result<Box> zero = OutputFit(1.5, 0, 0, Nearest);
    ASSERT_TRUE(zero.ok());
    EXPECT_EQ(zero.value(), (Box{0, 0}));
    const Result<Box> negative = OutputFit(0.75, -100, -100, Nearest);
    ASSERT_TRUE(negative.ok());
    EXPECT_EQ(negative.value(), (Box{-75, -100}));
}

}  // namespace
}  // namespace core
