#include "core/shrink_on_load.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using core::Box;
using core::shrink::DecodeMinimum;
using core::shrink::OutputMargin;

// Every output format by its extension, as the window holds it, in either case.
TEST(ShrinkOnLoad, LossyOutputsKeepTheirOwnSizeExactOnesTwice) {
    // An empty extension is expected to get the larger margin, 2.
    struct Case {
        const char* ext;
        int margin;
    };
    for (const Case c : {Case{".JPG", 1}, Case{".GIF", 1}, Case{".jpg", 1}, Case{".BMP", 2},
                         Case{".PNG", 2}, Case{".TIF", 2}, Case{".tif", 2}, Case{"", 2}})
        EXPECT_EQ(OutputMargin(c.ext), c.margin) << c.ext;
}

// The sizes a drop asks the decoder for: the larger of the output's margin times the box
// and the preview at the screen's own pixels, on the side the picture's shape fills.
TEST(ShrinkOnLoad, DecodeMinimumIsTheLargerOfOutputAndPreviewOnTheFilledSide) {
    struct Case {
        const char* name;
        std::optional<Box> output;
        const char* ext;
        std::optional<Box> upright;
        double density;
        int width, height;
    };
    const Case cases[] = {
        {"800 × 600 as JPEG, landscape", Box{800, 600}, ".JPG", Box{5472, 3648}, 1, 800, 1},
        {"800 × 600 as PNG, landscape", Box{800, 600}, ".PNG", Box{5472, 3648}, 1, 1600, 1},
        {"800 × 600 as GIF, portrait", Box{800, 600}, ".GIF", Box{3648, 5472}, 1, 1, 600},
        {"800 × 600 as BMP, portrait", Box{800, 600}, ".BMP", Box{3648, 5472}, 1, 1, 1200},
        {"square takes the height", Box{800, 600}, ".TIF", Box{3000, 3000}, 1, 1, 1200},
        // Below the preview's size the preview decides, whatever the format: its own
        // pixels on a normal screen, twice them on a dense one, and the fractional scales
        // rounded up.
        {"160 × 120 as JPEG", Box{160, 120}, ".JPG", Box{4000, 3000}, 1, 240, 1},
        {"160 × 120 as PNG", Box{160, 120}, ".PNG", Box{4000, 3000}, 1, 320, 1},
        {"240 × 180 as JPEG", Box{240, 180}, ".JPG", Box{2736, 1824}, 1, 240, 1},
        {"240 × 180 as JPEG, dense screen", Box{240, 180}, ".JPG", Box{2736, 1824}, 2, 480, 1},
        {"160 × 120 at 1.25", Box{160, 120}, ".JPG", Box{4000, 3000}, 1.25, 300, 1},
        {"portrait 160 × 120 at 1.5", Box{160, 120}, ".JPG", Box{3000, 4000}, 1.5, 1, 270},
        {"300 × 200 as JPEG, dense", Box{300, 200}, ".JPG", Box{4000, 3000}, 2, 480, 1},
        {"300 × 200 as PNG", Box{300, 200}, ".PNG", Box{4000, 3000}, 1, 600, 1},
        {"a density below one counts as one", Box{80, 60}, ".JPG", Box{4000, 3000}, 0.5, 240, 1},
        {"size unknown: both sides", Box{800, 600}, ".JPG", std::nullopt, 1, 800, 600},
        {"size unknown, PNG", Box{800, 600}, ".PNG", std::nullopt, 1, 1600, 1200},
        {"an unreadable custom box: the preview", Box{0, 0}, ".PNG", std::nullopt, 2, 480, 360},
        {"keep size: the full picture", std::nullopt, ".JPG", Box{4000, 3000}, 1, 0, 0},
        {"a huge box stays within int", Box{2'000'000'000, 10}, ".PNG", std::nullopt, 1, 2147483647,
         180},
    };
    for (const Case& c : cases) {
        const core::shrink::Minimum got =
            DecodeMinimum(c.output, OutputMargin(c.ext), c.upright, c.density);
        EXPECT_EQ(got.width, c.width) << c.name;
        EXPECT_EQ(got.height, c.height) << c.name;
    }
}

TEST(ShrinkOnLoad, HeldPixelsServeADrawingWithinTheMarginAndTheRoundingSlack) {
    struct Case {
        Box held, drawing;
        int margin;
        bool serves;
    };
    // Each side must reach margin × drawing less 2 pixels. At margin 2, 800 × 600 needs 1598 ×
    // 1198, so 1597 fails by one pixel, and 1600 × 1197 fails on its height alone.
    const Case cases[] = {
        {{1600, 1200}, {800, 600}, 2, true},  {{1598, 1198}, {800, 600}, 2, true},
        {{1597, 1200}, {800, 600}, 2, false}, {{1600, 1197}, {800, 600}, 2, false},
        {{800, 600}, {800, 600}, 1, true},    {{798, 598}, {800, 600}, 1, true},
        {{797, 600}, {800, 600}, 1, false},   {{800, 600}, {800, 600}, 2, false},
        {{684, 456}, {240, 160}, 2, true},    {{342, 228}, {240, 160}, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::shrink::PixelsServe(c.held, c.drawing, c.margin), c.serves)
            << c.held.width << " × " << c.held.height << " for " << c.drawing.width << " × "
            << c.drawing.height << " at margin " << c.margin;
}

}  // namespace
