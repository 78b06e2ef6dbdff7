#include "core/fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace core {
namespace {

// The surfaces' own rule: nearest, a half to even.
std::int32_t Nearest(float value) {
    return RoundHalfEven(value);
}
// A rule that always cuts the fraction off, to show that each step reads its own rule back.
std::int32_t Truncate(float value) {
    return static_cast<std::int32_t>(value);
}
std::int32_t Ceil(float value) {
    return static_cast<std::int32_t>(std::ceil(value));
}

double RatioOf(float width, float height) {
    const Result<Ratio> ratio = AspectRatio(width, height, '.');
    EXPECT_TRUE(ratio.ok()) << ratio.reason();
    return ratio.ok() ? ratio->value : 0;
}

struct Picture {
    float width;
    float height;
    const char* ratio_text;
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
    {2000, 100, "20", {240, 12, 362, 92}, {800, 40}, {1280, 64}, {1160, 58}, {80, 4}},
    {3000, 2000, "1.5", {240, 160, 362, 18}, {800, 533}, {1280, 853}, {1152, 768}, {80, 53}},
    // A side that would be 0 is 1; where it rounds to 1 by itself the fit is the usual one.
    {2000, 1, "2000", {240, 1, 362, 97.5f}, {800, 1}, {2000, 1}, {2000, 1}, {80, 1}},
    {1, 400, "0.0025", {1, 180, 481.5f, 8}, {2, 800}, {2, 800}, {2, 800}, {1, 60}},
};

TEST(AspectFit, PicturesFitThePreviewAndEveryBox) {
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(std::to_string(int(p.width)) + " × " + std::to_string(int(p.height)));
        const Result<Ratio> ratio = AspectRatio(p.width, p.height, '.');
        ASSERT_TRUE(ratio.ok()) << ratio.reason();
        EXPECT_EQ(ratio->text, p.ratio_text);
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
        for (const auto& fit : fits) {
            const Result<Box> canvas =
                OutputFit(ratio->value, fit.box.width, fit.box.height, Nearest);
            ASSERT_TRUE(canvas.ok()) << canvas.reason();
            EXPECT_EQ(canvas.value(), fit.expected) << "into " << fit.box.width;
        }
    }
}

TEST(AspectFit, NothingLoadedUsesTheHoldersInnerArea) {
    const Result<Ratio> ratio = AspectRatio(93, 26, '.');
    ASSERT_TRUE(ratio.ok());
    EXPECT_EQ(ratio->text, "3.576923");
    // 100 ÷ 3.576923 = 27.957 → 28; 3.576923 × 28 = 100.154 → 100.
    const Result<Box> canvas = OutputFit(ratio->value, 100, 100, Nearest);
    ASSERT_TRUE(canvas.ok());
    EXPECT_EQ(canvas.value(), (Box{100, 28}));
}

// The holder's outer size as source: 800 ÷ 1.331606 = 600.778 → 601, and the width is
// computed back from 601, not taken from the box: 1.331606 × 601 = 800.295 → 800.
TEST(AspectFit, SecondSideFollowsTheFirstAfterItWasMadeWhole) {
    const double ratio = RatioOf(1028, 772);
    EXPECT_EQ(ratio, 1.331606);
    const Result<Box> canvas = OutputFit(ratio, 800, 600, Nearest);
    ASSERT_TRUE(canvas.ok());
    EXPECT_EQ(canvas.value(), (Box{800, 601}));

    // 2004 × 104: 41.517 → 42, then 19.26923 × 42 = 809.3 → 809, wider than the box.
    const Result<Box> wide = OutputFit(RatioOf(2004, 104), 800, 600, Nearest);
    ASSERT_TRUE(wide.ok());
    EXPECT_EQ(wide.value(), (Box{809, 42}));

    // Truncating: 600.778 → 600, then 1.331606 × 600 = 798.96 → 798.
    const Result<Box> truncated = OutputFit(ratio, 800, 600, Truncate);
    ASSERT_TRUE(truncated.ok());
    EXPECT_EQ(truncated.value(), (Box{798, 600}));
    // Portrait with truncation: 0.75 × 601 = 450.75 → 450, then 450 ÷ 0.75 = 600.
    const Result<Box> portrait = OutputFit(0.75, 800, 601, Truncate);
    ASSERT_TRUE(portrait.ok());
    EXPECT_EQ(portrait.value(), (Box{450, 600}));
}

TEST(AspectRatio, TextHasSevenSignificantDigitsAndTheLocaleSeparator) {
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
    EXPECT_FALSE(ReadRatioText("1.331606", ',').ok());
    EXPECT_FALSE(ReadRatioText("", '.').ok());
}

TEST(AspectRatio, ZeroHeightAndNonFiniteQuotientsAreErrors) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kMaxFloat = std::numeric_limits<float>::max();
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
        if (!ratio.ok()) {
            EXPECT_NE(ratio.reason().find("Пропорции"), std::string::npos);
        }
    }
}

TEST(AspectFit, BadRatiosAndHugeSidesAreErrors) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (double ratio : {0.0, -1.5, kInf, -kInf, std::nan("")}) {
        EXPECT_FALSE(PreviewFit(ratio, Nearest).ok()) << ratio;
        EXPECT_FALSE(OutputFit(ratio, 800, 600, Nearest).ok()) << ratio;
    }
    // A side past int32 on the way: the first side, or the second computed from it.
    EXPECT_FALSE(OutputFit(3, 2147483647, 600, Nearest).ok());  // 3 × 715827882 is 2³¹ as a float
    EXPECT_FALSE(OutputFit(0.5, 800, 2147483647, Nearest).ok());
    EXPECT_FALSE(OutputFit(1e-5, 800, 2147483647, Nearest).ok());
    // Beyond even float's range: 1 ÷ 1e-40 and 1e40 × 1 must not reach a conversion.
    EXPECT_FALSE(OutputFit(1e-40, 800, 600, Ceil).ok());
    EXPECT_FALSE(OutputFit(1e40, 800, 600, Ceil).ok());
    // 2147483600 is in range as a double but rounds up to 2³¹ as a float.
    EXPECT_FALSE(OutputFit(1, 800, 2147483600, Nearest).ok());
    const Result<Box> fits = OutputFit(1, 800, 2147483520, Nearest);
    ASSERT_TRUE(fits.ok()) << fits.reason();
    EXPECT_EQ(fits.value(), (Box{2147483520, 2147483520}));
}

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
