// The JPEG writer's bands, checked against libjpeg's own tools: the joined file is what
// cjpeg writes with a restart marker after every MCU row, djpeg decodes it to the pixels of
// the serial file, and our decoder reads it back in bands.
#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "jpeg_fixtures.h"
#include "platform/codecs/encode_formats.h"
#include "platform/codecs/jpeg_markers.h"
#include "platform/kernel/worker_pool.h"

namespace {

using fixtures::Bytes;

// What both our writer and cjpeg are given: the fixtures' photo.
struct Source {
    QImage image;
    gdi::ConstBitmapView view() const {
        return {reinterpret_cast<const gdi::Pixel*>(image.constBits()), image.width(),
                image.height(), int(image.bytesPerLine() / 4)};
    }
};

Source SourceOf(int width, int height) {
    return {jpeg_fixtures::Photo(width, height).convertToFormat(QImage::Format_RGB32)};
}

Bytes Write(const Source& source, std::size_t band_bytes) {
    codecs::encode::MemorySink sink;
    const core::Status written = codecs::encode::JpegWith(source.view(), band_bytes, sink);
    EXPECT_TRUE(written.ok()) << (written.ok() ? "" : written.reason());
    return sink.bytes();
}

// cjpeg with our writer's settings, from the same photo (the fixtures save it as PPM).
Bytes Cjpeg(const std::string& name, int width, int height, bool restarts) {
    return jpeg_fixtures::Make(
        {name + (restarts ? "_restarts" : "_plain"), width, height,
         std::string("-quality 75 -sample 2x2 -dct fast") + (restarts ? " -restart 1" : "")});
}

Bytes Djpeg(const std::string& name, const Bytes& jpeg) {
    const auto in = fixtures::PathFor(name + ".jpg"), out = fixtures::PathFor(name + ".ppm");
    fixtures::WriteAll(in, jpeg);
    if (!fixtures::Shell("djpeg -outfile {out} {in}", in, out))
        return {};
    return fixtures::ReadAll(out);
}

struct Shape {
    const char* name;
    int width, height;
    std::size_t band_bytes;  // 1: bands of the least height, 128 rows
    bool banded;
};

const Shape kShapes[] = {
    {"default_bands", 1501, 1003, codecs::encode::kJpegBandBytes, true},
    {"many_thin_bands", 333, 1001, 1, true},
    {"one_column", 1, 600, 1, true},
    {"last_band_one_row", 250, 257, 1, true},
    {"exactly_one_band", 640, 128, 1, false},
    {"box_output", 800, 600, codecs::encode::kJpegBandBytes, false},
};

// The bands joined are byte for byte one compressor's file with a restart marker after
// every MCU row: headers, tables, data, marker numbers and the bits padded before each.
// A picture of one band is the plain serial file.
TEST(BandedJpegWriter, IsCjpegsFileWithRestartMarkers) {
    for (const Shape& shape : kShapes) {
        const Source source = SourceOf(shape.width, shape.height);
        const Bytes ours = Write(source, shape.band_bytes);
        const Bytes theirs = Cjpeg(shape.name, shape.width, shape.height, shape.banded);
        ASSERT_FALSE(theirs.empty()) << shape.name;
        EXPECT_TRUE(ours == theirs)
            << shape.name << ": " << ours.size() << " bytes against " << theirs.size();
    }
}

// Restart markers change the entropy coding only: djpeg decodes the banded file to the
// serial file's pixels, every one, and the markers cost well under 1 % of the file.
TEST(BandedJpegWriter, DecodesToTheSerialFilesPixels) {
    const Source source = SourceOf(2400, 1601);
    const Bytes banded = Write(source, codecs::encode::kJpegBandBytes);
    const Bytes serial = Write(source, 0);
    ASSERT_FALSE(banded == serial);
    const Bytes banded_pixels = Djpeg("banded", banded), serial_pixels = Djpeg("serial", serial);
    ASSERT_FALSE(serial_pixels.empty());
    EXPECT_TRUE(banded_pixels == serial_pixels);
    EXPECT_LT(double(banded.size()), 1.01 * double(serial.size()));
    EXPECT_GT(banded.size(), serial.size());
}

// The cut into bands depends on the picture only, never on the cores that wrote them.
TEST(BandedJpegWriter, SameBytesOnAnyNumberOfCores) {
    const Source source = SourceOf(1501, 2003);
    std::vector<Bytes> written;
    for (const int workers : {1, 2, 15}) {
        const kernel::ScopedWorkerCount count(workers);
        written.push_back(Write(source, codecs::encode::kJpegBandBytes));
    }
    ASSERT_FALSE(written[0].empty());
    EXPECT_TRUE(written[0] == written[1]);
    EXPECT_TRUE(written[0] == written[2]);
}

// libjpeg's luminance table (the standard one, in zigzag order) at quality 75: each
// entry halved, rounded, at least 1.
std::array<int, 64> LuminanceAt75() {
    static constexpr std::array<int, 64> kStandard = {
        16, 11, 12,  14,  12,  10, 16, 14,  13,  14,  18,  17,  16, 19,  24,  40,
        26, 24, 22,  22,  24,  49, 35, 37,  29,  40,  58,  51,  61, 60,  57,  51,
        56, 55, 64,  72,  92,  78, 64, 68,  87,  69,  55,  56,  80, 109, 81,  87,
        95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
    std::array<int, 64> table{};
    for (std::size_t i = 0; i < 64; ++i)
        table[i] = std::max(1, (kStandard[i] * 50 + 50) / 100);
    return table;
}

// A baseline frame, 4:2:0, quality 75's luminance table, and one restart interval per
// MCU row, the markers counting round from D0 — and our decoder reads it in bands.
TEST(BandedJpegWriter, IsBaseline420AtQuality75AndDecodesInBands) {
    const Source source = SourceOf(1501, 1003);
    const Bytes jpeg = Write(source, codecs::encode::kJpegBandBytes);
    const auto layout = codecs::jpeg::Walk(jpeg, 4);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->frame_marker, 0xC0);
    EXPECT_EQ(layout->width, 1501);
    EXPECT_EQ(layout->height, 1003);
    ASSERT_EQ(layout->components.size(), 3u);
    EXPECT_EQ(layout->components[0].h * 10 + layout->components[0].v, 22);
    EXPECT_EQ(layout->components[1].h * 10 + layout->components[1].v, 11);
    EXPECT_EQ(layout->components[2].h * 10 + layout->components[2].v, 11);
    ASSERT_EQ(layout->scans.size(), 1u);
    const codecs::jpeg::Scan& scan = layout->scans[0];
    EXPECT_EQ(scan.restart_interval, (1501 + 15) / 16);
    EXPECT_EQ(scan.restarts.size(), std::size_t((1003 + 15) / 16 - 1));
    EXPECT_TRUE(scan.restart_numbers_ok);

    // The first DQT segment's first table is 8-bit table 0, the luminance one.
    std::array<int, 64> luminance{};
    bool found = false;
    for (std::size_t at = 2; !found && at + 4 < layout->frame_begin;) {
        const int marker = jpeg[at + 1];
        const std::size_t length = std::size_t(jpeg[at + 2] << 8 | jpeg[at + 3]);
        if (marker == 0xDB && jpeg[at + 4] == 0) {
            for (std::size_t i = 0; i < 64; ++i)
                luminance[i] = jpeg[at + 5 + i];
            found = true;
        }
        at += 2 + length;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(luminance, LuminanceAt75());

    codecs::jpeg::Way used = codecs::jpeg::Way::Whole;
    const auto decoded = codecs::jpeg::Decode(jpeg, {}, codecs::jpeg::Ways{}, &used);
    ASSERT_TRUE(decoded.ok()) << decoded.reason();
    EXPECT_EQ(used, codecs::jpeg::Way::Bands);
}

}  // namespace
