#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>

#include <functional>
#include <string_view>

#include "fixtures.h"
#include "platform/codecs/codecs.h"
#include "tests/support/refusal.h"
#include "tests/support/sample_files.h"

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

// The same picture run-length coded (kind 10): one run packet for each row.
Bytes RleTga(int width, int height, gdi::Pixel colour) {
    Bytes b = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Le16(b, std::uint32_t(width));
    Le16(b, std::uint32_t(height));
    b.push_back(24);
    b.push_back(0);
    for (int y = 0; y < height; ++y)
        b.insert(b.end(), {std::uint8_t(0x80 | (width - 1)), std::uint8_t(gdi::BlueOf(colour)),
                           std::uint8_t(gdi::GreenOf(colour)), std::uint8_t(gdi::RedOf(colour))});
    Le32(b, 0);
    Le32(b, 0);
    const char signature[] = "TRUEVISION-XFILE.";
    b.insert(b.end(), signature, signature + sizeof signature);
    return b;
}

Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

QImage Solid(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The one image of an icon Qt writes, as an entry of an icon of several sizes.
samples::IconImage IconImageByQt(int side, QColor colour) {
    const Bytes icon = WrittenByQt(Solid(side, side, colour), "ico");
    return {Bytes(icon.begin() + 6 + 16, icon.end()), side};
}

// A 256-colour bitmap of one colour as an icon keeps it: its height doubled for the mask,
// which shows every pixel.
samples::IconImage PaletteIconImage(int side, QColor colour) {
    const auto s = std::uint32_t(side);
    const std::size_t rows = (s + 3) / 4 * 4 * s, mask = (s + 31) / 32 * 4 * s;
    Bytes dib;
    dib.reserve(40 + 256 * 4 + rows + mask);
    auto put = [&dib](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            dib.push_back(std::uint8_t(value >> 8 * i));
    };
    put(40, 4);  // the header's size
    put(s, 4);
    put(2 * s, 4);
    put(1, 2);  // planes
    put(8, 2);  // bits a pixel
    for (int unset = 0; unset < 4; ++unset)
        put(0, 4);  // no compression; the sizes and resolution left to the reader
    put(256, 4);    // colours
    put(0, 4);
    put(std::uint32_t(colour.blue() | colour.green() << 8 | colour.red() << 16), 4);
    dib.insert(dib.end(), 255 * 4 + rows + mask, 0);
    return {dib, side};
}

samples::IconImage PngIconImage(int side, QColor colour) {
    return {WrittenByQt(Solid(side, side, colour), "png"), side};
}

// Takes its own copy, so the caller's bytes stay whole; `keep` must not exceed the size, or resize
// would append zeros.
Bytes Cut(Bytes bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

struct QtCase {
    const char* name;
    std::function<Bytes()> make;
    // Decoded: the size and the colour of pixel (0, 0); refused: how.
    int width = 0, height = 0;
    gdi::Pixel colour = 0;
    std::optional<support::Refusal> refusal = std::nullopt;
};

class QtReadFormats : public testing::TestWithParam<QtCase> {};

TEST_P(QtReadFormats, DecodeWhatTheyHoldAndRefuseWhatTheyOnlyClaim) {
    const QtCase& c = GetParam();
    const auto picture = codecs::DecodeMemory(c.make(), {});
    if (c.refusal) {
        ASSERT_FALSE(picture);
        EXPECT_TRUE(support::IsRefusal(picture.error(), *c.refusal));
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
               support::Refusal{core::Failure::Damaged}},
        QtCase{"ico_holding_png",
               [] {
                   return samples::IconHolding(
                       WrittenByQt(Solid(40, 30, QColor(9, 99, 199)), "png"), 40);
               },
               40, 30, gdi::Rgb(9, 99, 199)},
        QtCase{"ico_holding_bmp",
               [] { return WrittenByQt(Solid(16, 16, QColor(200, 10, 10)), "ico"); }, 16, 16,
               gdi::Rgb(200, 10, 10)},
        // An icon of several sizes is its largest image, wherever it stands and whatever
        // it holds.
        QtCase{"ico_smallest_first_largest_a_bitmap",
               [] {
                   return samples::IconOf({IconImageByQt(16, QColor(200, 10, 10)),
                                           IconImageByQt(48, QColor(10, 200, 10)),
                                           PngIconImage(32, QColor(10, 10, 200))});
               },
               48, 48, gdi::Rgb(10, 200, 10)},
        QtCase{"ico_largest_a_png_between_bitmaps",
               [] {
                   return samples::IconOf({IconImageByQt(16, QColor(200, 10, 10)),
                                           PngIconImage(64, QColor(10, 10, 200)),
                                           IconImageByQt(32, QColor(10, 200, 10))});
               },
               64, 64, gdi::Rgb(10, 10, 200)},
        // Of two images of the largest size, the one of more colours, wherever it stands.
        QtCase{"ico_largest_in_256_colours_before_true_colour",
               [] {
                   return samples::IconOf({PaletteIconImage(48, QColor(200, 10, 10)),
                                           IconImageByQt(48, QColor(10, 200, 10))});
               },
               48, 48, gdi::Rgb(10, 200, 10)},
        QtCase{"tga_uncompressed", [] { return Tga(5, 3, gdi::Rgb(20, 120, 220), true); }, 5, 3,
               gdi::Rgb(20, 120, 220)},
        // Not damaged: of a kind Qt does not read.
        QtCase{"tga_1_without_footer", [] { return Tga(5, 3, gdi::Rgb(20, 120, 220), false); }, 0,
               0, 0,
               support::Refusal{core::Failure::Unsupported, "", "Этот вид TGA не поддерживается"}},
        // A TGA 2.0 that says so, but run-length coded, which Qt does not read.
        QtCase{"tga_rle_with_footer", [] { return RleTga(5, 3, gdi::Rgb(20, 120, 220)); }, 0, 0, 0,
               support::Refusal{core::Failure::Unsupported, "сжатие RLE",
                                "Этот вид TGA не поддерживается (сжатие RLE)"}},
        // Netpbm's bitmaps, which Qt refused (digits without blanks, raw rows past 32,767).
        QtCase{"pbm_plain_digits_without_blanks", [] { return Text("P1\n3 2\n100\n011\n"); }, 3, 2,
               gdi::Rgb(0, 0, 0)},
        QtCase{"pbm_plain_with_blanks_and_comments",
               [] { return Text("P1 # a comment\n3\n# another\n2 0 1 1\n1 0 0"); }, 3, 2,
               gdi::Rgb(255, 255, 255)},
        QtCase{"pbm_raw_32768_wide",
               [] {
                   Bytes b = Text("P4\n32768 2\n");
                   b.resize(b.size() + 2 * 4096, 0x00);
                   b[b.size() - 1] = 0x01;  // the last pixel black
                   return b;
               },
               32768, 2, gdi::Rgb(255, 255, 255)},
        QtCase{"pbm_plain_cut_short", [] { return Text("P1\n3 2\n1 0 1\n0"); }, 0, 0, 0,
               support::Refusal{core::Failure::Damaged, "PBM"}},
        QtCase{"pbm_plain_with_a_stray_letter", [] { return Text("P1\n2 1\n1x0"); }, 0, 0, 0,
               support::Refusal{core::Failure::Damaged, "PBM"}},
        QtCase{"pbm_raw_cut_short", [] { return Text("P4\n16 4\n\xFF\xFF"); }, 0, 0, 0,
               support::Refusal{core::Failure::Damaged, "PBM"}},
        // Its first bytes 0, 0, 2 could start a TGA header: Qt's own sniffing comes first.
        QtCase{"wbmp",
               [] {
                   QImage mono = Solid(2, 24, Qt::white).convertToFormat(QImage::Format_Mono);
                   return WrittenByQt(mono, "wbmp");
               },
               2, 24, gdi::Rgb(255, 255, 255)},
        QtCase{"xbm_whole",
               [] {
                   QImage mono = Solid(24, 50, Qt::white).convertToFormat(QImage::Format_Mono);
                   return WrittenByQt(mono, "xbm");
               },
               24, 50, gdi::Rgb(255, 255, 255)},
        // 150 bytes of bits, a third of them left: Qt would fill the rest.
        QtCase{"xbm_cut_short",
               [] {
                   QImage mono = Solid(24, 50, Qt::white).convertToFormat(QImage::Format_Mono);
                   const Bytes whole = WrittenByQt(mono, "xbm");
                   return Cut(whole, whole.size() / 3);
               },
               0, 0, 0, support::Refusal{core::Failure::Damaged}}),
    [](const testing::TestParamInfo<QtCase>& test) { return std::string(test.param.name); });

}  // namespace
