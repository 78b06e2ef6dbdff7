#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "fixtures.h"
#include "platform/codecs/codecs.h"

namespace {

using namespace fixtures;

// A translucent picture: alpha rises from 0 at the left to 255 at the right, in steps of
// five, under colours that change along both sides; the bottom rows are fully opaque.
QImage Translucent(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int alpha = y >= height - 4 ? 255 : x * 255 / (width - 1) / 5 * 5;
            image.setPixel(x, y, qRgba(40 + 4 * x, 200 - 5 * y, (x * y) % 256, alpha));
        }
    return image;
}

// One way of making a file with transparency, and how much of it a decode must keep.
struct AlphaCase {
    const char* name;
    const char* qt_writer;  // Qt's writer for the first file
    const char* command;    // turns {in} into {out} when set
    const char* tool;
    const char* file_name;
    bool binary;           // a single transparent colour (GIF): alpha 0 or 255
    int colour_tolerance;  // at alpha 128 and above
};

void PrintTo(const AlphaCase& c, std::ostream* out) {
    *out << c.name;
}

const AlphaCase kCases[] = {
    {"png_rgba8", "png", nullptr, nullptr, "a.png", false, 0},
    {"png_grey_alpha", "png",
     "convert {in} -colorspace Gray PNG32:{mid} && convert {mid} "
     "-define png:color-type=4 {out}",
     "convert", "b.png", false, 255},
    {"png_rgba16", "png", "convert {in} -depth 16 PNG64:{out}", "convert", "c.png", false, 0},
    {"png_palette_trns", "png", "convert {in} -channel A -threshold 50% +channel PNG8:{out}",
     "convert", "d.png", true, 255},
    {"tiff_unassociated", "tiff", nullptr, nullptr, "e.tif", false, 1},
    {"tiff_associated", "png", "convert {in} -define tiff:alpha=associated {out}", "convert",
     "f.tif", false, 1},
    {"gif", "png", "convert {in} -channel A -threshold 50% +channel {out}", "convert", "g.gif",
     true, 255},
    {"webp_lossless", "png", "cwebp -quiet -lossless -exact {in} -o {out}", "cwebp", "h.webp",
     false, 0},
    {"bmp_alpha_bitfields", "png", "convert {in} BMP:{out}", "convert", "i.bmp", false, 0},
    {"ico_by_qt", "ico", nullptr, nullptr, "j.ico", false, 0},
};

class DecodeAlpha : public testing::TestWithParam<AlphaCase> {};

// The decode keeps straight alpha, the same alpha as the file's, and the colour under it.
TEST_P(DecodeAlpha, KeepsStraightAlphaAndTheColourUnderIt) {
    const AlphaCase& c = GetParam();
    if (c.tool && !HasTool(c.tool))
        FAIL() << c.tool << " is not installed";
    const QImage picture = Translucent(52, 20);
    const auto first = PathFor(std::string("alpha-first-") + c.name + ".png");
    const auto file = PathFor(std::string("alpha-") + c.file_name);
    if (c.command) {
        ASSERT_TRUE(Save(picture, first, c.qt_writer));
        ASSERT_TRUE(Shell(c.command, first, file, PathFor(std::string("alpha-mid-") + c.name)));
    } else {
        ASSERT_TRUE(Save(picture, file, c.qt_writer));
    }
    // What the file holds, as Qt's own reader gives it: the reference for each pixel.
    const QImage stored =
        QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(stored.size(), picture.size());

    codecs::DecodeOptions options;
    options.keep_alpha = true;
    auto decoded = codecs::DecodeFile(file.string(), options);
    ASSERT_TRUE(decoded.ok()) << decoded.reason();
    const gdi::Bitmap& pixels = decoded->pixels;
    ASSERT_EQ(pixels.width(), picture.width());
    ASSERT_EQ(pixels.height(), picture.height());
    EXPECT_TRUE(pixels.has_alpha());
    int worst_alpha = 0, worst_colour = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const gdi::Pixel got = pixels.row(y)[x];
            const QRgb want = stored.pixel(x, y);
            worst_alpha = std::max(worst_alpha, std::abs(gdi::AlphaOf(got) - qAlpha(want)));
            if (qAlpha(want) >= 128)
                worst_colour = std::max({worst_colour, std::abs(gdi::RedOf(got) - qRed(want)),
                                         std::abs(gdi::GreenOf(got) - qGreen(want)),
                                         std::abs(gdi::BlueOf(got) - qBlue(want))});
            if (c.binary) {
                EXPECT_TRUE(gdi::AlphaOf(got) == 0 || gdi::AlphaOf(got) == 255) << x << ", " << y;
            }
        }
    EXPECT_LE(worst_alpha, c.binary ? 0 : 1);
    if (c.colour_tolerance < 255) {
        EXPECT_LE(worst_colour, c.colour_tolerance);
    }
    // The file's alpha is what was meant: the ramp, or its threshold.
    const QRgb left = stored.pixel(0, 0), right = stored.pixel(51, 0);
    EXPECT_EQ(qAlpha(left), 0);
    EXPECT_EQ(qAlpha(right), 255);

    // Without keep_alpha the same file comes out composited and opaque.
    auto flat = codecs::DecodeFile(file.string(), {});
    ASSERT_TRUE(flat.ok()) << flat.reason();
    EXPECT_FALSE(flat->pixels.has_alpha());
    EXPECT_EQ(flat->pixels.row(0)[0], gdi::Rgb(128, 255, 255));
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeAlpha, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// An opaque picture decoded with keep_alpha gives the very pixels of a decode without it,
// and is not marked: every later step takes the opaque path.
TEST(DecodeAlpha, OpaquePicturesComeOutAsWithoutIt) {
    QImage opaque = Translucent(52, 20);
    for (int y = 0; y < opaque.height(); ++y)
        for (int x = 0; x < opaque.width(); ++x)
            opaque.setPixel(x, y, opaque.pixel(x, y) | 0xFF000000u);
    const struct {
        const char* name;
        const char* command;
    } cases[] = {
        {"o.png", nullptr},  // RGBA with every alpha 255
        {"o.tif", nullptr},
        {"o.webp", "cwebp -quiet -lossless {in} -o {out}"},
        {"o.gif", "convert {in} {out}"},
        {"o.bmp", "convert {in} -alpha on BMP:{out}"},
        {"o.ico", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = PathFor(std::string("opaque-") + c.name);
        const QImage argb = opaque.convertToFormat(QImage::Format_ARGB32);
        if (c.command) {
            const auto first = PathFor(std::string("opaque-first-") + c.name + ".png");
            ASSERT_TRUE(Save(argb, first, "png"));
            ASSERT_TRUE(Shell(c.command, first, file));
        } else {
            const std::string name = c.name;
            ASSERT_TRUE(Save(argb, file, name.substr(name.size() - 3).c_str()));
        }
        codecs::DecodeOptions keep;
        keep.keep_alpha = true;
        auto kept = codecs::DecodeFile(file.string(), keep);
        auto flat = codecs::DecodeFile(file.string(), {});
        ASSERT_TRUE(kept.ok() && flat.ok()) << kept.reason() << flat.reason();
        EXPECT_FALSE(kept->pixels.has_alpha());
        ASSERT_EQ(kept->pixels.width(), flat->pixels.width());
        ASSERT_EQ(kept->pixels.height(), flat->pixels.height());
        for (int y = 0; y < flat->pixels.height(); ++y)
            ASSERT_TRUE(std::equal(flat->pixels.row(y), flat->pixels.row(y) + flat->pixels.width(),
                                   kept->pixels.row(y)))
                << "row " << y;
    }
}

}  // namespace
