/*
 * Checks that a photo decoded and encoded again leaves its GPS, EXIF and XMP data behind. The
 * suite setup makes one JPEG, has exiftool tag it and keeps its path in a static field, and each
 * parameter then names a format to write. The test proves the marks present in the source before
 * it looks for them in the output, since a search that could find nothing would pass for nothing.
 */
#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

#include "fixtures.h"
#include "platform/codecs/codecs.h"

namespace {

namespace fs = std::filesystem;
using namespace fixtures;

// The cast matters for needle bytes from 0x80 up: where char is signed they are negative and would
// never equal a std::uint8_t.
bool Contains(const Bytes& bytes, std::string_view needle) {
    return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end(),
                       [](std::uint8_t b, char c) { return b == std::uint8_t(c); }) != bytes.end();
}

// The JPEG segments' markers up to the start of the scan.
std::vector<int> JpegMarkers(const Bytes& jpeg) {
    std::vector<int> markers;
    for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;) {
        const int marker = jpeg[at + 1];
        markers.push_back(marker);
        if (marker == 0xDA)
            break;
        // The big-endian length counts its own two bytes but not the two of the marker: 00 10 is
        // 16, so the next segment starts 18 bytes on.
        at += 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    return markers;
}

// What exiftool finds of the GPS group; empty when it finds nothing.
std::string GpsTags(const fs::path& file) {
    std::string output;
    const std::string command = "exiftool -s -s -s -gps:all '" + file.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    // The text is not empty, so the check of the written file fails instead of taking silence for
    // "no GPS tags".
    if (!pipe)
        return "exiftool did not start";
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    return output;
}

struct TiffClose {
    void operator()(TIFF* tiff) const noexcept { TIFFClose(tiff); }
};

struct Output {
    const char* name;
    codecs::Format format;
    const char* file;
};

// GoogleTest finds this by the argument's type and shows the name in place of the struct's raw
// bytes.
void PrintTo(const Output& o, std::ostream* out) {
    *out << o.name;
}

class WrittenFile : public testing::TestWithParam<Output> {
protected:
    // A photo with its place of taking in EXIF GPS tags and XMP, decoded as the program
    // decodes a dropped file.
    static void SetUpTestSuite() {
        if (!HasTool("exiftool"))
            return;
        const fs::path photo = PathFor("gps.jpg");
        if (!Save(Quadrants(64, 48), photo, "jpg", 90) ||
            !Shell("exiftool -q -overwrite_original -GPSLatitude=55.7558 -GPSLatitudeRef=N "
                   "-GPSLongitude=37.6173 -GPSLongitudeRef=E -XMP:Creator=Someone {in}",
                   photo))
            return;
        // Set only after saving and tagging both worked; an empty path is how the test learns that
        // the setup stopped early.
        source_ = photo;
    }
    static inline fs::path source_;
};

TEST_P(WrittenFile, CarriesNoMetadataOfThePhoto) {
    if (source_.empty())
        FAIL() << "exiftool is not installed";
    const Bytes photo = ReadAll(source_);
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end.
    ASSERT_TRUE(Contains(photo, std::string_view("Exif\0\0", 6)));
    ASSERT_TRUE(Contains(photo, "http://ns.adobe.com/xap/"));
    ASSERT_NE(GpsTags(source_), "");

    auto decoded = codecs::DecodeFile(source_.string(), {});
    ASSERT_TRUE(decoded.ok()) << decoded.reason();
    const Output& o = GetParam();
    const fs::path out = PathFor(o.file);
    ASSERT_TRUE(codecs::EncodeToFile(o.format, decoded->pixels.view(), out.string(),
                                     kernel::Publish::Replacing())
                    .written());

    const Bytes written = ReadAll(out);
    EXPECT_FALSE(Contains(written, std::string_view("Exif\0\0", 6)));
    EXPECT_FALSE(Contains(written, "eXIf"));
    EXPECT_FALSE(Contains(written, "http://ns.adobe.com/xap/"));
    EXPECT_EQ(GpsTags(out), "");
    if (o.format == codecs::Format::Jpeg) {
        const std::vector<int> markers = JpegMarkers(written);
        // An empty list would make the count below 0 without a segment having been read.
        ASSERT_FALSE(markers.empty());
        // APP0 (0xE0), the JFIF header, is left out of the range and may appear.
        EXPECT_EQ(std::count_if(markers.begin(), markers.end(),
                                [](int m) { return m >= 0xE1 && m <= 0xEF; }),
                  0);  // APP1 to APP15: EXIF, XMP, ICC, maker notes
    }
    if (o.format == codecs::Format::Tiff) {
        std::unique_ptr<TIFF, TiffClose> tiff(TIFFOpen(out.c_str(), "r"));
        ASSERT_TRUE(tiff);
        toff_t offset = 0;
        EXPECT_FALSE(TIFFGetField(tiff.get(), TIFFTAG_GPSIFD, &offset));
        EXPECT_FALSE(TIFFGetField(tiff.get(), TIFFTAG_EXIFIFD, &offset));
        std::uint32_t size = 0;
        void* data = nullptr;
        EXPECT_FALSE(TIFFGetField(tiff.get(), TIFFTAG_XMLPACKET, &size, &data));
    }
}

INSTANTIATE_TEST_SUITE_P(Privacy, WrittenFile,
                         testing::Values(Output{"jpeg", codecs::Format::Jpeg, "out.jpg"},
                                         Output{"png", codecs::Format::Png, "out.png"},
                                         Output{"tiff", codecs::Format::Tiff, "out.tif"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
