#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "platform/codecs/codecs.h"
#include "test_folder.h"
#include "test_pictures.h"

namespace {

using codecs::Format;
using codecs_test::TestPicture;

struct FormatCase {
    Format format;
    const char* ending;     // spelt as the program may write it
    const char* qt_format;  // what Qt's reader must recognise from the content
};

const FormatCase kFormats[] = {
    {Format::Bmp, ".BMP", "bmp"}, {Format::Gif, ".gif", "gif"},   {Format::Jpeg, ".JPG", "jpeg"},
    {Format::Png, ".png", "png"}, {Format::Tiff, ".TIF", "tiff"},
};

// Error bounds of the lossy formats, measured with some margin: quality 75 with halved
// chroma is close on smooth pictures and loses one-pixel colour bars almost entirely; the
// green of the 801 × 3 gradient jumps by half its range from row to row.
struct PictureCase {
    TestPicture picture;
    double jpeg_mean;
    int jpeg_max;
    double gif_mean;
};

const PictureCase& Picture(int index) {
    static const PictureCase pictures[] = {
        {codecs_test::Gradient(64, 48), 2.0, 16, 5.0},
        // Six colours: a palette holds them exactly, so dithering has nothing to spread.
        {codecs_test::HardEdges(67, 45), 25.0, 255, 0.0},
        {codecs_test::SinglePixel(gdi::Rgb(200, 30, 90)), 1.0, 2, 0.0},
        {codecs_test::Gradient(801, 3), 28.0, 56, 1.0},
        {codecs_test::PhotoLike(800, 600), 3.0, 16, 3.5},
    };
    return pictures[index];
}
constexpr int kPictureCount = 5;

struct Difference {
    double mean = 0;  // over all channels of all pixels
    int max = 0;
};

Difference Compare(const TestPicture& picture, const QImage& decoded) {
    const QImage rgb = decoded.convertToFormat(QImage::Format_RGB32);
    long long sum = 0;
    Difference difference;
    for (int y = 0; y < picture.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < picture.width; ++x) {
            const gdi::Pixel want = picture.at(x, y);
            const int errors[] = {std::abs(qRed(row[x]) - gdi::RedOf(want)),
                                  std::abs(qGreen(row[x]) - gdi::GreenOf(want)),
                                  std::abs(qBlue(row[x]) - gdi::BlueOf(want))};
            for (int e : errors) {
                sum += e;
                difference.max = std::max(difference.max, e);
            }
        }
    }
    difference.mean = double(sum) / (3.0 * picture.width * picture.height);
    return difference;
}

int DistinctColours(const QImage& decoded) {
    const QImage rgb = decoded.convertToFormat(QImage::Format_RGB32);
    std::set<QRgb> colours;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        colours.insert(row, row + rgb.width());
    }
    return int(colours.size());
}

class RoundTrip : public testing::TestWithParam<std::tuple<int, int>> {
protected:
    static void SetUpTestSuite() { QImageReader::setAllocationLimit(1024); }
};

// Written under its ending, read back by Qt: the right format and size, exact pixels for
// the lossless formats and stated error bounds for the lossy ones.
TEST_P(RoundTrip, DecodesBackToThePicture) {
    const FormatCase& format = kFormats[std::get<0>(GetParam())];
    const PictureCase& bounds = Picture(std::get<1>(GetParam()));
    const TestPicture& picture = bounds.picture;
    codecs_test::TestFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::string name = "picture" + std::string(format.ending);
    const std::string path = folder / name;

    const kernel::FileWrite written = codecs::EncodeToFile(format.format, picture.view(), path,
                                                           kernel::Publish::NeverReplacing());
    ASSERT_TRUE(written.written()) << written.reason;
    EXPECT_EQ(codecs_test::Listing(folder.path()), std::vector<std::string>{name});

    QImageReader reader(QString::fromStdString(path));
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format().toStdString(), format.qt_format);
    const QImage decoded = reader.read();
    ASSERT_FALSE(decoded.isNull()) << reader.errorString().toStdString();
    ASSERT_EQ(decoded.width(), picture.width);
    ASSERT_EQ(decoded.height(), picture.height);
    EXPECT_FALSE(decoded.hasAlphaChannel());

    const Difference difference = Compare(picture, decoded);
    switch (format.format) {
        case Format::Bmp:
        case Format::Png:
        case Format::Tiff:
            EXPECT_EQ(difference.max, 0);
            break;
        case Format::Jpeg:
            EXPECT_LE(difference.mean, bounds.jpeg_mean);
            EXPECT_LE(difference.max, bounds.jpeg_max);
            break;
        case Format::Gif:
            EXPECT_LE(DistinctColours(decoded), 256);
            EXPECT_LE(difference.mean, bounds.gif_mean);
            break;
    }
}

std::string CaseName(const testing::TestParamInfo<RoundTrip::ParamType>& info) {
    const TestPicture& picture = Picture(std::get<1>(info.param)).picture;
    return std::string(kFormats[std::get<0>(info.param)].qt_format) + "_" + picture.name + "_" +
           std::to_string(picture.width) + "x" + std::to_string(picture.height);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, RoundTrip,
                         testing::Combine(testing::Range(0, int(std::size(kFormats))),
                                          testing::Range(0, kPictureCount)),
                         CaseName);

std::vector<std::uint8_t> Encoded(Format format, const TestPicture& picture) {
    core::Result<std::vector<std::uint8_t>> bytes = codecs::EncodeToMemory(format, picture.view());
    EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.reason());
    return bytes.ok() ? bytes.value() : std::vector<std::uint8_t>{};
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

TEST(EncoderSettings, BmpIs24BitBottomUpAt96Dpi) {
    const TestPicture picture = codecs_test::Gradient(5, 3);  // rows of 15 bytes, padded to 16
    const std::vector<std::uint8_t> bmp = Encoded(Format::Bmp, picture);
    ASSERT_EQ(bmp.size(), 54u + 16 * 3);
    EXPECT_EQ(Le32(bmp, 2), bmp.size());
    EXPECT_EQ(Le32(bmp, 10), 54u);
    EXPECT_EQ(Le32(bmp, 14), 40u);
    EXPECT_EQ(int(Le32(bmp, 22)), 3);  // positive height: bottom-up
    EXPECT_EQ(Le16(bmp, 28), 24);
    EXPECT_EQ(Le32(bmp, 30), 0u);
    EXPECT_EQ(Le32(bmp, 38), 3780u);
    EXPECT_EQ(Le32(bmp, 42), 3780u);
    // The first stored row is the bottom one, B G R, with one zero byte of padding.
    const gdi::Pixel first = picture.at(0, 2);
    EXPECT_EQ(bmp[54], gdi::BlueOf(first));
    EXPECT_EQ(bmp[56], gdi::RedOf(first));
    EXPECT_EQ(bmp[54 + 15], 0);
}

// Walks the JPEG markers up to the first scan.
struct JpegFacts {
    bool baseline = false, progressive = false, exif = false;
    int luma_sampling = 0, chroma_sampling = 0;
    std::array<int, 64> luma_quant{};  // in the file's zigzag order
};

JpegFacts ReadJpegFacts(const std::vector<std::uint8_t>& jpeg) {
    JpegFacts facts;
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const int marker = jpeg[at + 1];
        const std::size_t length = std::size_t(jpeg[at + 2] << 8 | jpeg[at + 3]);
        const std::size_t body = at + 4;
        if (marker == 0xDA || body + length - 2 > jpeg.size())
            break;
        if (marker == 0xE1)
            facts.exif = true;
        if (marker == 0xDB && jpeg[body] == 0 && length >= 2 + 65)  // 8-bit table 0: luminance
            std::copy_n(jpeg.begin() + std::ptrdiff_t(body) + 1, 64, facts.luma_quant.begin());
        if (marker == 0xC0 || marker == 0xC2) {
            (marker == 0xC0 ? facts.baseline : facts.progressive) = true;
            facts.luma_sampling = jpeg[body + 7];
            facts.chroma_sampling = jpeg[body + 10];
        }
        at = body + length - 2;
    }
    return facts;
}

// The standard luminance table, row by row, scaled the way libjpeg scales it to a quality,
// in the zigzag order a file stores it.
std::array<int, 64> StandardLumaQuantInZigzag(int quality) {
    constexpr std::array<int, 64> kStandard = {
        16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
        14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
        18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
        49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    // The row-by-row position of each zigzag step.
    constexpr std::array<int, 64> kZigzag = {
        0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
        41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
        30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    std::array<int, 64> table{};
    for (std::size_t i = 0; i < 64; ++i)
        table[i] = std::clamp((kStandard[std::size_t(kZigzag[i])] * scale + 50) / 100, 1, 255);
    return table;
}

TEST(EncoderSettings, JpegIsBaselineQuality75With420AndNoExif) {
    const JpegFacts facts = ReadJpegFacts(Encoded(Format::Jpeg, codecs_test::PhotoLike(40, 30)));
    EXPECT_TRUE(facts.baseline);
    EXPECT_FALSE(facts.progressive);
    EXPECT_FALSE(facts.exif);
    EXPECT_EQ(facts.luma_sampling, 0x22);  // 2 × 2 luma blocks per chroma block
    EXPECT_EQ(facts.chroma_sampling, 0x11);
    // Every entry, not only the first: qualities near 75 share some of them.
    EXPECT_EQ(facts.luma_quant, StandardLumaQuantInZigzag(75));
}

TEST(EncoderSettings, GifIs89aWithAGlobalPalette) {
    for (const TestPicture& picture :
         {codecs_test::SinglePixel(gdi::Rgb(1, 2, 3)), codecs_test::PhotoLike(30, 20)}) {
        const std::vector<std::uint8_t> gif = Encoded(Format::Gif, picture);
        ASSERT_GE(gif.size(), 14u) << picture.name;
        EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a") << picture.name;
        EXPECT_EQ(Le16(gif, 6), picture.width);
        EXPECT_EQ(Le16(gif, 8), picture.height);
        EXPECT_TRUE(gif[10] & 0x80) << "global colour table flag";
        EXPECT_EQ(gif.back(), 0x3B) << "trailer";
    }
}

// A photo-sized picture of 16 colours in blocks and the rest of 256 in one pixel each, along
// the top row: the palette holds them all, so the picture comes back exact; with one colour
// more it must be dithered, and still come close.
TEST(EncoderSettings, GifKeepsUpTo256ColoursExactly) {
    auto colour = [](int i) { return gdi::Rgb(i * 37 % 256, i * 101 % 256, i % 2 * 200 + i / 8); };
    for (const int colours : {256, 257}) {
        TestPicture picture{"colours", 800, 600, 801, std::vector<gdi::Pixel>(801 * 600)};
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                picture.pixels[picture.index(x, y)] = colour((x / 8 + y / 8) % 16);
        for (int i = 16; i < colours; ++i)
            picture.pixels[std::size_t(3 * i)] = colour(i);
        const std::vector<std::uint8_t> gif = Encoded(Format::Gif, picture);
        const QImage decoded = QImage::fromData(gif.data(), int(gif.size()));
        ASSERT_EQ(decoded.size(), QSize(picture.width, picture.height)) << colours;
        const Difference difference = Compare(picture, decoded);
        if (colours == 256)
            EXPECT_EQ(difference.max, 0);
        else
            EXPECT_LE(difference.mean, 1.0);
    }
}

TEST(EncoderSettings, PngIs8BitTruecolour) {
    const std::vector<std::uint8_t> png = Encoded(Format::Png, codecs_test::Gradient(9, 7));
    ASSERT_GE(png.size(), 33u);
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(png[24], 8);  // bit depth
    EXPECT_EQ(png[25], 2);  // colour type: RGB
}

// The tags of the first directory of a little-endian classic TIFF.
std::map<int, std::uint32_t> ReadTiffTags(const std::vector<std::uint8_t>& tiff) {
    std::map<int, std::uint32_t> tags;
    if (tiff.size() < 8 || tiff[0] != 'I' || Le16(tiff, 2) != 42)
        return tags;
    const std::size_t ifd = Le32(tiff, 4);
    const std::size_t count = ifd + 2 <= tiff.size() ? Le16(tiff, ifd) : 0;
    for (std::size_t i = 0; i < count && ifd + 2 + 12 * (i + 1) <= tiff.size(); ++i) {
        const std::size_t entry = ifd + 2 + 12 * i;
        const int type = Le16(tiff, entry + 2);
        const std::uint32_t values = Le32(tiff, entry + 4);
        // Short values sit in the entry itself when they fit; a count of 3 (bits per
        // sample) points elsewhere, so it is recorded as the count.
        tags[Le16(tiff, entry)] = type == 3 && values == 1   ? Le16(tiff, entry + 8)
                                  : type == 4 && values == 1 ? Le32(tiff, entry + 8)
                                                             : values;
    }
    return tags;
}

TEST(EncoderSettings, TiffIsLzwRgbWithOneSamplePerChannel) {
    std::map<int, std::uint32_t> tags =
        ReadTiffTags(Encoded(Format::Tiff, codecs_test::Gradient(9, 7)));
    EXPECT_EQ(tags[256], 9u);  // width
    EXPECT_EQ(tags[257], 7u);  // height
    EXPECT_EQ(tags[258], 3u);  // bits per sample: three values
    EXPECT_EQ(tags[259], 5u);  // LZW
    EXPECT_EQ(tags[262], 2u);  // RGB
    EXPECT_EQ(tags[277], 3u);  // samples per pixel
    EXPECT_EQ(tags[284], 1u);  // contiguous
    EXPECT_EQ(tags[317], 2u);  // horizontal predictor
}

// Each format refuses a picture it must not write, says why, and writes no file.
TEST(EncoderInput, BadPicturesAreRefusedWithAReason) {
    static const gdi::Pixel few[4] = {};
    const struct {
        const char* what;
        gdi::ConstBitmapView view;
    } cases[] = {
        {"no pixels", {nullptr, 4, 4, 4}},
        {"zero width", {few, 0, 1, 1}},
        {"negative height", {few, 1, -1, 1}},
        {"stride below width", {few, 4, 1, 2}},
        {"side past the limit", {few, 65536, 1, 65536}},
        {"too many pixels", {few, 20000, 20000, 20000}},
    };
    for (const FormatCase& format : kFormats)
        for (const auto& c : cases) {
            codecs_test::TestFolder folder;
            ASSERT_TRUE(folder.ok());
            const std::string path = folder / ("bad" + std::string(format.ending));
            core::Result<std::vector<std::uint8_t>> bytes =
                codecs::EncodeToMemory(format.format, c.view);
            ASSERT_FALSE(bytes.ok()) << format.qt_format << ": " << c.what;
            EXPECT_FALSE(bytes.reason().empty());
            EXPECT_FALSE(
                codecs::EncodeToFile(format.format, c.view, path, kernel::Publish::NeverReplacing())
                    .written());
            EXPECT_TRUE(codecs_test::Listing(folder.path()).empty())
                << format.qt_format << ": " << c.what;
        }
}

}  // namespace
