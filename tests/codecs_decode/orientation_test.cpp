/*
 * Checks that pictures stored turned or mirrored come out upright, exactly in memory and within a
 * small tolerance through files. Stored applies the opposite of what a tag asks of the reader, so
 * each test starts from an upright picture, stores it changed, lets the decoder undo that and
 * compares the result with the start. The large test hands bitmaps straight to MakeUpright. The
 * file tests save with Qt, write the tag with exiftool where one is needed and call DecodeFile,
 * the last group also asking for smaller decodes.
 */
#include <gtest/gtest.h>

#include <QTransform>

#include "fixtures.h"
#include "platform/codecs/codecs.h"
#include "platform/codecs/decode_orientation.h"
#include "platform/kernel/worker_pool.h"

namespace {

using namespace fixtures;

// The stored pixels of an upright picture under each EXIF orientation: the tag tells the
// reader how to undo exactly this.
QImage Stored(const QImage& upright, int orientation) {
    // A positive angle turns clockwise, because y grows downwards in an image; a quarter turn also
    // swaps the sides.
    auto turned = [&](int degrees) { return upright.transformed(QTransform().rotate(degrees)); };
    switch (orientation) {
        case 2:
            return upright.mirrored(true, false);
        case 3:
            return turned(180);
        case 4:
            return upright.mirrored(false, true);
        case 5:
            // Turning by 90 and then mirroring left to right moves pixel (x, y) to (y, x), a swap
            // that undoes itself. Case 7 does the same across the other diagonal.
            return turned(90).mirrored(true, false);
        case 6:
            // The reader turns orientation 6 clockwise to show it, so the stored copy is turned
            // the other way; 8 is the reverse.
            return turned(-90);
        case 7:
            return turned(90).mirrored(false, true);
        case 8:
            return turned(90);
        default:
            return upright;
    }
}

// Every pixel its own colour, so that any pixel taken from the wrong place shows.
QImage Numbered(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // Red and green hold the low bytes of x and y, blue the next four bits of each, so colours
    // stay unique up to 4096 pixels a side. Pixel (2099, 1299) gets red 51, green 19 and blue 8 |
    // 5 << 4 = 88.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x & 255, y & 255, (x >> 8) | (y >> 8) << 4));
    return image;
}

// Pictures past a band of the quarter turn on both sides, stored wider and taller than
// high, each turn's copy spread over one worker and over several: every pixel comes out
// where the tag says.
TEST(MakeUpright, TurnsLargePicturesPixelForPixelOnAnyNumberOfWorkers) {
    for (const QSize size : {QSize(2100, 1300), QSize(1300, 2100)})
        for (int orientation = 5; orientation <= 8; ++orientation)
            for (int workers : {1, 4}) {
                SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                             ", orientation " + std::to_string(orientation) + ", " +
                             std::to_string(workers) + " workers");
                // Declared in the innermost loop, so it lives through the MakeUpright call and
                // ends before the next count is set.
                const kernel::ScopedWorkerCount count(workers);
                const QImage upright = Numbered(size.width(), size.height());
                const QImage stored = Stored(upright, orientation);
                auto pixels = gdi::Bitmap::Create(stored.width(), stored.height());
                ASSERT_TRUE(pixels);
                for (int y = 0; y < stored.height(); ++y)
                    for (int x = 0; x < stored.width(); ++x)
                        pixels->row(y)[x] = gdi::Pixel(stored.pixel(x, y));
                auto turned = codecs::decode::MakeUpright(std::move(pixels.value()), orientation,
                                                          stored.width(), stored.height());
                ASSERT_TRUE(turned);
                // The loops below index by the upright sides, so a wrong size must stop the test
                // first.
                ASSERT_EQ(turned->pixels.width(), upright.width());
                ASSERT_EQ(turned->pixels.height(), upright.height());
                // Mismatches are summed so that a bad turn gives one failure instead of up to
                // 2,730,000. The mask leaves the top byte out of the comparison.
                int wrong = 0;
                for (int y = 0; y < upright.height(); ++y)
                    for (int x = 0; x < upright.width(); ++x)
                        wrong += (turned->pixels.row(y)[x] & 0xFFFFFF) !=
                                 (gdi::Pixel(upright.pixel(x, y)) & 0xFFFFFF);
                EXPECT_EQ(wrong, 0);
            }
}

struct OrientedCase {
    const char* format;  // Qt's writer
    int orientation;
};

// GoogleTest finds this by the argument's type and uses it to show the parameter.
void PrintTo(const OrientedCase& c, std::ostream* out) {
    *out << c.format << "_" << c.orientation;
}

// JPEG goes through all eight values; PNG takes one that swaps the sides (6) and one that keeps
// them (3).
const OrientedCase kOriented[] = {
    {"jpg", 1}, {"jpg", 2}, {"jpg", 3}, {"jpg", 4}, {"jpg", 5},
    {"jpg", 6}, {"jpg", 7}, {"jpg", 8}, {"png", 6}, {"png", 3},
};

class DecodeOriented : public testing::TestWithParam<OrientedCase> {};

TEST_P(DecodeOriented, ComesOutUpright) {
    const OrientedCase& c = GetParam();
    if (!HasTool("exiftool"))
        FAIL() << "exiftool is not installed";
    // The sides differ, so a missing quarter turn already shows in the size.
    const QImage upright = Quadrants(64, 48);
    const auto path = PathFor("turned-" + std::to_string(c.orientation) + "." + c.format);
    ASSERT_TRUE(Save(Stored(upright, c.orientation), path, c.format, 95));
    // exiftool edits the file in place, so its path goes in as {out} and {in} stays empty. With -n
    // the orientation is given as its number, not as a phrase.
    ASSERT_TRUE(Shell("exiftool -q -overwrite_original -n -Orientation=" +
                          std::to_string(c.orientation) + " {out}",
                      {}, path));

    auto decoded = codecs::DecodeFile(path.string(), {});
    ASSERT_TRUE(decoded.ok()) << decoded.reason();
    EXPECT_EQ(decoded->width, 64);
    EXPECT_EQ(decoded->height, 48);
    const int difference = MaxDifference(decoded->pixels, upright, 8);
    // MaxDifference answers -1 for unequal sizes, which the upper bound alone would let through.
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, 8);
}

INSTANTIATE_TEST_SUITE_P(Orientations, DecodeOriented, testing::ValuesIn(kOriented),
                         [](const auto& test) {
                             return std::string(test.param.format) + "_" +
                                    std::to_string(test.param.orientation);
                         });

// The minimum sides are upright ones, with 0 for a side not asked for. Halved sizes round up: a
// quarter of 1001 × 601 is 251 × 151 and an eighth 126 × 76.
struct ScaledCase {
    const char* name;
    int orientation;
    int min_width, min_height;
    int pixels_width, pixels_height;  // what is decoded
    int width, height;                // the picture's own upright size
};

void PrintTo(const ScaledCase& c, std::ostream* out) {
    *out << c.name;
}

// A stored 1001 × 601 JPEG.
const ScaledCase kScaled[] = {
    {"full_size_when_not_asked", 1, 0, 0, 1001, 601, 1001, 601},
    {"full_size_when_one_side_not_asked", 1, 100, 0, 1001, 601, 1001, 601},
    {"quarter_rounded_up", 1, 250, 150, 251, 151, 1001, 601},
    {"quarter_when_an_eighth_is_too_small", 1, 100, 100, 251, 151, 1001, 601},
    {"eighth", 1, 100, 60, 126, 76, 1001, 601},
    {"half", 1, 400, 300, 501, 301, 1001, 601},
    {"full_when_half_is_too_small", 1, 600, 400, 1001, 601, 1001, 601},
    {"turned_quarter", 6, 150, 250, 151, 251, 601, 1001},
    // Upright the picture is 601 wide: a quarter is 151, too narrow for 250.
    {"turned_half_when_asked_for_the_stored_sides", 6, 250, 150, 301, 501, 601, 1001},
};

class DecodeScaled : public testing::TestWithParam<ScaledCase> {};

// The smallest of the tried scales whose two sides both reach the minimum is expected: 126 × 76
// serves 100 × 60, but 100 × 100 needs the quarter because 76 is too low.
TEST_P(DecodeScaled, ShrinksByAPowerOfTwoButKeepsTheOwnSize) {
    const ScaledCase& c = GetParam();
    const QImage upright = Quadrants(c.width, c.height);
    const auto path = PathFor(std::string("scaled-") + c.name + ".jpg");
    ASSERT_TRUE(Save(Stored(upright, c.orientation), path, "jpg", 95));
    // Untagged files already read as upright, so those cases run without exiftool.
    if (c.orientation != 1) {
        if (!HasTool("exiftool"))
            FAIL() << "exiftool is not installed";
        ASSERT_TRUE(Shell("exiftool -q -overwrite_original -n -Orientation=" +
                              std::to_string(c.orientation) + " {out}",
                          {}, path));
    }

    auto decoded =
        codecs::DecodeFile(path.string(), {.min_width = c.min_width, .min_height = c.min_height});
    ASSERT_TRUE(decoded.ok()) << decoded.reason();
    EXPECT_EQ(decoded->width, c.width);
    EXPECT_EQ(decoded->height, c.height);
    ASSERT_EQ(decoded->pixels.width(), c.pixels_width);
    ASSERT_EQ(decoded->pixels.height(), c.pixels_height);
    // Scaled quadrants are still quadrants, and the margin of 8 below hides rounding and blur at
    // their edges.
    const QImage expected = upright.scaled(c.pixels_width, c.pixels_height);
    const int difference = MaxDifference(decoded->pixels, expected, 8);
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, 8);
}

INSTANTIATE_TEST_SUITE_P(Scales, DecodeScaled, testing::ValuesIn(kScaled),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
