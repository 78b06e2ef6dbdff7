/*
 * Feeds in-memory files of less common formats to codecs::DecodeMemory and checks either the
 * decoded size and first pixel or the start of the refusal. The bytes come from Qt's own writers,
 * from a small TGA builder here and from the shared sample makers. Several rows are chosen for
 * ambiguous or dishonest content: headers that resemble another format, a huge claimed size, data
 * that stops early. The pictures meant to decode are of one solid colour, so a single pixel is
 * enough to check them.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>

#include <functional>

#include "fixtures.h"
#include "fuzz/sample_files.h"
#include "platform/codecs/codecs.h"

namespace {

using namespace fixtures;

using samples::Le16;
using samples::Le32;

// EXPECT is used because ASSERT cannot return from a function with a result; after a failed write
// the test goes on with whatever bytes there are.
Bytes WrittenByQt(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return Bytes(data.begin(), data.end());
}

// An uncompressed true-colour TGA, rows bottom-up as usual: its first bytes 0, 0, 2, 0
// are also those of a cursor directory.
Bytes Tga(int width, int height, gdi::Pixel colour, bool footer) {
    // The third byte, 2, is the image type for uncompressed true colour. With the sizes, 24 bits
    // per pixel and a zero descriptor, the header comes to 18 bytes.
    Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Le16(b, std::uint32_t(width));
    Le16(b, std::uint32_t(height));
    b.push_back(24);
    b.push_back(0);
    // TGA stores blue, green, red. With all pixels alike, the row order cannot affect the result.
    for (int i = 0; i < width * height; ++i)
        b.insert(b.end(), {std::uint8_t(gdi::BlueOf(colour)), std::uint8_t(gdi::GreenOf(colour)),
                           std::uint8_t(gdi::RedOf(colour))});
    if (footer) {  // TGA 2.0: no extension area, no developer directory, the signature
        Le32(b, 0);
        Le32(b, 0);
        const char signature[] = "TRUEVISION-XFILE.";
        // sizeof counts the terminating zero, which the format requires: 17 characters and the
        // zero make 18 bytes, and with the two offsets the footer has 26.
        b.insert(b.end(), signature, signature + sizeof signature);
    }
    return b;
}

QImage Solid(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Takes its own copy, so the caller's bytes stay whole; `keep` must not exceed the size, or resize
// would append zeros.
Bytes Cut(Bytes bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

struct QtCase {
    const char* name;
    // Called in the test body, so a failed write is reported under the case it belongs to.
    std::function<Bytes()> make;
    // Decoded: the size and the colour of pixel (0, 0); refused: the start of the reason.
    int width = 0, height = 0;
    // Must have alpha 255, because the test sets the decoded pixel's alpha to 255 before
    // comparing.
    gdi::Pixel colour = 0;
    const char* refusal = nullptr;
};

class QtReadFormats : public testing::TestWithParam<QtCase> {};

TEST_P(QtReadFormats, DecodeWhatTheyHoldAndRefuseWhatTheyOnlyClaim) {
    const QtCase& c = GetParam();
    const auto picture = codecs::DecodeMemory(c.make(), {});
    if (c.refusal) {
        ASSERT_FALSE(picture);
        // rfind with position 0 matches nowhere but at the start, so the reason may go on after
        // the expected words.
        EXPECT_EQ(picture.reason().rfind(c.refusal, 0), 0u) << picture.reason();
        return;
    }
    ASSERT_TRUE(picture) << picture.reason();
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.height);
    EXPECT_EQ(picture->pixels.row(0)[0] | 0xFF000000u, c.colour);
}

INSTANTIATE_TEST_SUITE_P(
    Files, QtReadFormats,
    testing::Values(
        QtCase{"mng_claiming_100_mp", [] { return samples::MngClaiming(65535, 1525); }, 0, 0, 0,
               "Файл обрезан или повреждён"},
        QtCase{"ico_holding_png",
               [] {
                   // The PNG inside is 40 × 30, not square, so swapped or squared sides would
                   // fail.
                   return samples::IconHolding(
                       WrittenByQt(Solid(40, 30, QColor(9, 99, 199)), "png"), 40);
               },
               40, 30, gdi::Rgb(9, 99, 199)},
        QtCase{"ico_holding_bmp",
               [] { return WrittenByQt(Solid(16, 16, QColor(200, 10, 10)), "ico"); }, 16, 16,
               gdi::Rgb(200, 10, 10)},
        QtCase{"tga_uncompressed", [] { return Tga(5, 3, gdi::Rgb(20, 120, 220), true); }, 5, 3,
               gdi::Rgb(20, 120, 220)},
        // Not damaged: of a kind Qt does not read.
        QtCase{"tga_1_without_footer", [] { return Tga(5, 3, gdi::Rgb(20, 120, 220), false); }, 0,
               0, 0, "Этот вид TGA не поддерживается"},
        // Its first bytes 0, 0, 2 could start a TGA header: Qt's own sniffing comes first.
        QtCase{"wbmp",
               [] {
                   // A WBMP starts with two zero bytes, then the width and the height, so a width
                   // of 2 is what produces the sequence 0, 0, 2.
                   QImage mono = Solid(2, 24, Qt::white).convertToFormat(QImage::Format_Mono);
                   return WrittenByQt(mono, "wbmp");
               },
               2, 24, gdi::Rgb(255, 255, 255)},
        QtCase{"xbm_whole",
               [] {
                   // 24 pixels make 3 bytes a row, and 50 rows make 150 bytes, which XBM spells
                   // out as text.
                   QImage mono = Solid(24, 50, Qt::white).convertToFormat(QImage::Format_Mono);
                   return WrittenByQt(mono, "xbm");
               },
               24, 50, gdi::Rgb(255, 255, 255)},
        // 150 bytes of bits, a third of them left: Qt would fill the rest.
        QtCase{"xbm_cut_short",
               [] {
                   QImage mono = Solid(24, 50, Qt::white).convertToFormat(QImage::Format_Mono);
                   const Bytes whole = WrittenByQt(mono, "xbm");
                   // Cutting the text to a third keeps the size lines at its start, so the file
                   // still claims 24 × 50 while most of its bits are gone.
                   return Cut(whole, whole.size() / 3);
               },
               0, 0, 0, "Файл обрезан или повреждён"}),
    [](const testing::TestParamInfo<QtCase>& test) { return std::string(test.param.name); });

}  // namespace
