/*
 * Runs one parameterised test over a table of formats: a generated 64 × 48 picture is written by
 * Qt, turned into the wanted format by a shell command where the row has one, decoded from the
 * file and compared with the picture it came from. Lossless rows must match exactly, while lossy
 * rows get a tolerance and may leave out a band around the quadrants' edges. A missing
 * command-line tool fails the test instead of skipping it, so an incomplete setup does not pass
 * unnoticed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fixtures.h"
#include "platform/codecs/codecs.h"

namespace {

using namespace fixtures;

// One way of making a file of some format from a picture, and how close its decode must
// come to that picture.
struct FormatCase {
    const char* name;
    QImage (*source)(int, int);
    QImage::Format qt_format;  // the form the picture is handed to Qt's writer in
    const char* qt_writer;     // Qt's writer for the first file, else PNG
    const char* command;       // turns {in} into {out} when set; {mid} is a scratch file
    const char* tool;          // the program the command needs
    const char* file_name;
    // The largest channel difference accepted: 0 asks for exact pixels, the lossy rows allow 4 to
    // 8.
    int tolerance;
    // Handed to MaxDifference: with 8, pixels nearer than 8 to the middle lines of the 64 × 48
    // picture do not count.
    int margin;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.name;
}

const FormatCase kFormats[] = {
    {"png", Noise, QImage::Format_RGB32, "png", nullptr, nullptr, "a.png", 0, 0},
    {"png_palette", Quadrants, QImage::Format_Indexed8, "png", nullptr, nullptr, "b.png", 0, 0},
    {"png_grey", GreyNoise, QImage::Format_Grayscale8, "png", nullptr, nullptr, "c.png", 0, 0},
    {"png_16bit", Noise, QImage::Format_RGBX64, "png", nullptr, nullptr, "d.png", 0, 0},
    {"png_interlaced", Noise, QImage::Format_RGB32, "png", "convert {in} -interlace PNG {out}",
     "convert", "e.png", 0, 0},
    // The content decides, whatever the name says.
    {"png_named_jpg", Noise, QImage::Format_RGB32, "png", nullptr, nullptr, "f.jpg", 0, 0},
    {"bmp_by_qt", Noise, QImage::Format_RGB32, "bmp", nullptr, nullptr, "g.bmp", 0, 0},
    {"jpeg", Quadrants, QImage::Format_RGB32, "jpg", nullptr, nullptr, "h.jpg", 6, 8},
    {"jpeg_grey", GreyNoise, QImage::Format_Grayscale8, "jpg", nullptr, nullptr, "i.jpg", 4, 0},
    {"jpeg_progressive", Quadrants, QImage::Format_RGB32, "jpg",
     "jpegtran -progressive -outfile {out} {in}", "jpegtran", "j.jpg", 6, 8},
    {"jpeg_cmyk", Quadrants, QImage::Format_RGB32, "png",
     "convert {in} -colorspace CMYK -quality 95 {out}", "convert", "k.jpg", 6, 8},
    {"gif", Quadrants, QImage::Format_RGB32, "png", "convert {in} {out}", "convert", "l.gif", 0, 0},
    {"tiff_lzw", Noise, QImage::Format_RGB32, "png", "convert {in} -compress lzw {out}", "convert",
     "m.tif", 0, 0},
    {"tiff_big_endian_tiled", Noise, QImage::Format_RGB32, "png",
     "convert {in} {mid}.tif && tiffcp -B -t -w 16 -l 16 {mid}.tif {out}", "tiffcp", "n.tif", 0, 0},
    {"bigtiff", Noise, QImage::Format_RGB32, "png",
     "convert {in} {mid}.tif && tiffcp -8 {mid}.tif {out}", "tiffcp", "o.tif", 0, 0},
    {"webp_lossless", Noise, QImage::Format_RGB32, "png", "cwebp -quiet -lossless {in} -o {out}",
     "cwebp", "p.webp", 0, 0},
    {"webp_lossy", Quadrants, QImage::Format_RGB32, "png", "cwebp -quiet -q 95 {in} -o {out}",
     "cwebp", "q.webp", 8, 8},
    // Formats none of our decoders reads go to Qt.
    {"ico_by_qt", Noise, QImage::Format_ARGB32, "ico", nullptr, nullptr, "r.ico", 0, 0},
    {"bmp_rle_by_qt", Quadrants, QImage::Format_RGB32, "png",
     "convert {in} -type Palette -compress RLE BMP3:{out}", "convert", "t.bmp", 0, 0},
    {"ppm_by_qt", Noise, QImage::Format_RGB32, "ppm", nullptr, nullptr, "s.ppm", 0, 0},
};

class DecodeFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(DecodeFormat, GivesThePicturesOwnSizeAndPixels) {
    const FormatCase& c = GetParam();
    if (c.tool && !HasTool(c.tool))
        FAIL() << c.tool << " is not installed";
    // The converted picture is both what gets written and what the decode is compared with, so a
    // change of colour made by the conversion itself is not blamed on the decoder.
    const QImage picture = c.source(64, 48).convertToFormat(c.qt_format);
    const auto first = PathFor(std::string("first-") + c.file_name);
    const auto file = PathFor(c.file_name);
    const bool by_command = c.command != nullptr;
    // With a command, Qt's output is only its input and goes under the "first-" name; without one,
    // Qt writes the file under test directly.
    ASSERT_TRUE(Save(picture, by_command ? first : file, c.qt_writer, 100));
    if (by_command) {
        // The scratch path carries the case's name, so cases do not share one; the commands add
        // ".tif" to it themselves.
        ASSERT_TRUE(Shell(c.command, first, file, PathFor(std::string("mid-") + c.name)));
    }

    auto decoded = codecs::DecodeFile(file.string(), {});
    ASSERT_TRUE(decoded.ok()) << decoded.reason();
    EXPECT_EQ(decoded->width, 64);
    EXPECT_EQ(decoded->height, 48);
    const int difference = MaxDifference(decoded->pixels, picture, c.margin);
    // MaxDifference answers -1 when the sizes differ, which would slip under the tolerance below
    // without this check.
    EXPECT_GE(difference, 0) << "size " << decoded->pixels.width() << " × "
                             << decoded->pixels.height();
    EXPECT_LE(difference, c.tolerance);
}

// The row's name becomes part of the test's name, so it must be unique and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, DecodeFormat, testing::ValuesIn(kFormats),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
