// The writers that encode a picture by bands on several cores: pictures cut into many
// bands, and the shapes at the edges of the cut (rows wider than deflate's window, a single
// row, a single column), read back by decoders that are not ours.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/codecs/codecs.h"
#include "platform/kernel/worker_pool.h"
#include "test_pictures.h"

namespace {

using codecs::Format;
using codecs_test::TestPicture;

struct Shape {
    const char* name;
    int width, height;
};

// Each writer cuts at about 1 MiB of rows, so these cross several cuts in each.
const Shape kShapes[] = {
    {"many_short_rows", 333, 4001},  // about a thousand rows a band
    {"rows_wider_than_the_window", 12001, 90},
    {"several_bands", 5000, 230},
    {"one_row", 9001, 1},
    {"one_column", 1, 3001},
    {"odd_sides", 1023, 1025},
};

std::vector<std::uint8_t> Encode(Format format, const TestPicture& picture) {
    core::Result<std::vector<std::uint8_t>> bytes = codecs::EncodeToMemory(format, picture.view());
    EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.reason());
    return bytes.ok() ? std::move(bytes.value()) : std::vector<std::uint8_t>{};
}

struct Difference {
    double mean = 0;
    int max = 0;
    int colours = 0;
};

Difference Compare(const TestPicture& picture, const QImage& decoded) {
    const QImage rgb = decoded.convertToFormat(QImage::Format_RGB32);
    Difference difference;
    long long sum = 0;
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        colours.insert(row, row + picture.width);
        for (int x = 0; x < picture.width; ++x) {
            const gdi::Pixel want = picture.at(x, y);
            for (const int e : {std::abs(qRed(row[x]) - gdi::RedOf(want)),
                                std::abs(qGreen(row[x]) - gdi::GreenOf(want)),
                                std::abs(qBlue(row[x]) - gdi::BlueOf(want))}) {
                sum += e;
                difference.max = std::max(difference.max, e);
            }
        }
    }
    difference.mean = double(sum) / (3.0 * picture.width * picture.height);
    difference.colours = int(colours.size());
    return difference;
}

class BandedRoundTrip : public testing::TestWithParam<std::tuple<Format, int>> {
protected:
    static void SetUpTestSuite() { QImageReader::setAllocationLimit(1024); }
};

// Lossless formats come back exact; GIF within the dithering's error, in 256 colours.
TEST_P(BandedRoundTrip, DecodesBackToThePicture) {
    const Format format = std::get<0>(GetParam());
    const Shape& shape = kShapes[std::get<1>(GetParam())];
    const TestPicture picture = codecs_test::PhotoLike(shape.width, shape.height);
    const std::vector<std::uint8_t> bytes = Encode(format, picture);
    const QImage decoded = QImage::fromData(bytes.data(), int(bytes.size()));
    ASSERT_EQ(decoded.size(), QSize(shape.width, shape.height));
    const Difference difference = Compare(picture, decoded);
    if (format == Format::Gif) {
        EXPECT_LE(difference.colours, 256);
        EXPECT_LE(difference.mean, 3.5);
    } else {
        EXPECT_EQ(difference.max, 0);
    }
}

std::string BandedName(const testing::TestParamInfo<BandedRoundTrip::ParamType>& info) {
    const char* format = std::get<0>(info.param) == Format::Png    ? "png"
                         : std::get<0>(info.param) == Format::Tiff ? "tiff"
                                                                   : "gif";
    return std::string(format) + "_" + kShapes[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(Writers, BandedRoundTrip,
                         testing::Combine(testing::Values(Format::Png, Format::Tiff, Format::Gif),
                                          testing::Range(0, int(std::size(kShapes)))),
                         BandedName);

std::uint32_t Be32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The bands of a PNG must join into one zlib stream with the right checksum: every
// chunk's CRC holds, and zlib inflates the IDAT data, Adler-32 included, to exactly the
// filtered rows, ending where the data ends.
TEST(BandedPng, ChunksAndStreamAreSound) {
    for (const Shape& shape : kShapes) {
        const TestPicture picture = codecs_test::PhotoLike(shape.width, shape.height);
        const std::vector<std::uint8_t> png = Encode(Format::Png, picture);
        ASSERT_GT(png.size(), 8u) << shape.name;
        std::vector<std::uint8_t> stream;
        std::vector<std::string> types;
        std::size_t at = 8;
        while (at + 12 <= png.size()) {
            const std::uint32_t length = Be32(png, at);
            ASSERT_LE(at + 12 + length, png.size()) << shape.name;
            const std::string type(png.begin() + std::ptrdiff_t(at + 4),
                                   png.begin() + std::ptrdiff_t(at + 8));
            const auto crc = std::uint32_t(crc32(0, png.data() + at + 4, uInt(length + 4)));
            EXPECT_EQ(crc, Be32(png, at + 8 + length)) << shape.name << " " << type;
            if (type == "IDAT")
                stream.insert(stream.end(), png.begin() + std::ptrdiff_t(at + 8),
                              png.begin() + std::ptrdiff_t(at + 8 + length));
            if (types.empty() || types.back() != type)
                types.push_back(type);
            at += 12 + length;
        }
        EXPECT_EQ(at, png.size()) << shape.name;
        EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "pHYs", "IDAT", "IEND"})) << shape.name;

        const std::size_t expected = std::size_t(shape.height) * (3 * std::size_t(shape.width) + 1);
        std::vector<std::uint8_t> rows(expected + 1);
        z_stream inflater{};
        ASSERT_EQ(inflateInit(&inflater), Z_OK);
        inflater.next_in = stream.data();
        inflater.avail_in = uInt(stream.size());
        inflater.next_out = rows.data();
        inflater.avail_out = uInt(rows.size());
        const int result = inflate(&inflater, Z_FINISH);
        const std::size_t produced = inflater.total_out, left = inflater.avail_in;
        inflateEnd(&inflater);
        EXPECT_EQ(result, Z_STREAM_END) << shape.name;
        EXPECT_EQ(produced, expected) << shape.name;
        EXPECT_EQ(left, 0u) << shape.name;
    }
}

// Pictures of at most 256 colours keep their palette, so the GIF must come back exact:
// noise fills the code table again and again, a flat picture makes ever longer strings,
// and the palette's size sets the code widths the coder starts from. Each spans two bands
// of 1 Mi pixels; the last shape leaves a single pixel to the second.
TEST(BandedGif, CodesEveryPaletteSizeExactly) {
    struct Case {
        int colours, width, height;
    };
    for (const Case& c :
         {Case{1, 1201, 1000}, Case{2, 1201, 1000}, Case{3, 1201, 1000}, Case{16, 1201, 1000},
          Case{255, 1201, 1000}, Case{256, 1201, 1000}, Case{5, 17, 61681}}) {
        TestPicture picture{
            "noise", c.width, c.height, c.width + 2,
            std::vector<gdi::Pixel>(std::size_t(c.width + 2) * std::size_t(c.height))};
        std::uint32_t noise = 7;
        for (gdi::Pixel& pixel : picture.pixels) {
            noise = noise * 1664525u + 1013904223u;
            const int i = int((noise >> 8) % std::uint32_t(c.colours));
            pixel = gdi::Rgb(i, 255 - i, i * 7 % 256);
        }
        const std::vector<std::uint8_t> gif = Encode(Format::Gif, picture);
        const QImage decoded = QImage::fromData(gif.data(), int(gif.size()));
        ASSERT_EQ(decoded.size(), QSize(picture.width, picture.height)) << c.colours;
        const Difference difference = Compare(picture, decoded);
        EXPECT_EQ(difference.max, 0) << c.colours;
        EXPECT_EQ(difference.colours, c.colours);
    }
}

// The cut into bands depends on the picture only, so the bytes do not depend on how many
// cores wrote them.
TEST(BandedWriters, SameBytesOnAnyNumberOfCores) {
    TestPicture translucent = codecs_test::PhotoLike(2001, 1201);
    translucent.alpha = true;
    for (int y = 0; y < translucent.height; ++y)
        for (int x = 0; x < translucent.width; ++x) {
            gdi::Pixel& p = translucent.pixels[translucent.index(x, y)];
            p = (p & 0x00FFFFFFu) | (gdi::Pixel((x + 3 * y) % 256) << 24);
        }
    for (const TestPicture& picture : {codecs_test::PhotoLike(2001, 1201), translucent})
        for (const Format format : {Format::Png, Format::Tiff, Format::Gif}) {
            std::vector<std::uint8_t> alone, shared;
            {
                const kernel::ScopedWorkerCount one(1);
                alone = Encode(format, picture);
            }
            {
                const kernel::ScopedWorkerCount seven(7);
                shared = Encode(format, picture);
            }
            ASSERT_FALSE(alone.empty());
            EXPECT_TRUE(alone == shared)
                << "format " << int(format) << (picture.alpha ? ", alpha" : "");
        }
}

}  // namespace
