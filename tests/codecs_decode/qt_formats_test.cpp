#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>

#include <functional>

#include "fixtures.h"
#include "platform/codecs/codecs.h"

namespace {

using namespace fixtures;

void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutBig32(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(std::uint8_t(v >> shift));
}

std::uint32_t Crc32(const Bytes& data, std::size_t from) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < data.size(); ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

void Chunk(Bytes& b, const char* type, const Bytes& data) {
    PutBig32(b, std::uint32_t(data.size()));
    const std::size_t start = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    PutBig32(b, Crc32(b, start));
}

// An MNG whose header claims 65535 × 1525 and that holds one 1 × 1 PNG: Qt tells its size
// only once it has decoded it.
Bytes MngClaimingAHundredMegapixels() {
    Bytes b = {0x8A, 'M', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    for (const std::uint32_t v : {65535u, 1525u, 1u, 0u, 0u, 0u, 1u})
        PutBig32(header, v);
    Chunk(b, "MHDR", header);
    Bytes ihdr;
    PutBig32(ihdr, 1);
    PutBig32(ihdr, 1);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(b, "IHDR", ihdr);
    // zlib of the one row: filter 0, red.
    Chunk(b, "IDAT", {0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00});
    Chunk(b, "IEND", {});
    Chunk(b, "MEND", {});
    return b;
}

Bytes WrittenByQt(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return Bytes(data.begin(), data.end());
}

// An icon directory of one entry that holds `inside`.
Bytes IconHolding(const Bytes& inside, int side) {
    Bytes b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, 1);
    b.insert(b.end(), {std::uint8_t(side), std::uint8_t(side), 0, 0});
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, std::uint32_t(inside.size()));
    Put32(b, 22);
    b.insert(b.end(), inside.begin(), inside.end());
    return b;
}

// An uncompressed true-colour TGA, rows bottom-up as usual: its first bytes 0, 0, 2, 0
// are also those of a cursor directory.
Bytes Tga(int width, int height, gdi::Pixel colour, bool footer) {
    Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(b, std::uint32_t(width));
    Put16(b, std::uint32_t(height));
    b.push_back(24);
    b.push_back(0);
    for (int i = 0; i < width * height; ++i)
        b.insert(b.end(), {std::uint8_t(gdi::BlueOf(colour)), std::uint8_t(gdi::GreenOf(colour)),
                           std::uint8_t(gdi::RedOf(colour))});
    if (footer) {  // TGA 2.0: no extension area, no developer directory, the signature
        Put32(b, 0);
        Put32(b, 0);
        const char signature[] = "TRUEVISION-XFILE.";
        b.insert(b.end(), signature, signature + sizeof signature);
    }
    return b;
}

QImage Solid(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

Bytes Cut(Bytes bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

struct QtCase {
    const char* name;
    std::function<Bytes()> make;
    // Decoded: the size and the colour of pixel (0, 0); refused: the start of the reason.
    int width = 0, height = 0;
    gdi::Pixel colour = 0;
    const char* refusal = nullptr;
};

class QtReadFormats : public testing::TestWithParam<QtCase> {};

TEST_P(QtReadFormats, DecodeWhatTheyHoldAndRefuseWhatTheyOnlyClaim) {
    const QtCase& c = GetParam();
    const auto picture = codecs::DecodeMemory(c.make(), {});
    if (c.refusal) {
        ASSERT_FALSE(picture);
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
        QtCase{"mng_claiming_100_mp", MngClaimingAHundredMegapixels, 0, 0, 0,
               "Файл обрезан или повреждён"},
        QtCase{
            "ico_holding_png",
            [] { return IconHolding(WrittenByQt(Solid(40, 30, QColor(9, 99, 199)), "png"), 40); },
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
               0, 0, 0, "Файл обрезан или повреждён"}),
    [](const testing::TestParamInfo<QtCase>& test) { return std::string(test.param.name); });

}  // namespace
