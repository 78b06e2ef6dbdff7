#include <gtest/gtest.h>

#include <tiffio.h>

#include <QColorSpace>
#include <memory>
#include <vector>

#include "fixtures.h"
#include "modern_fixtures.h"
#include "platform/codecs/codecs.h"

namespace {

namespace fs = std::filesystem;
using namespace fixtures;
using namespace modern;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A picture with its top-left quadrant fully and its top-right half transparent, and how
// it must come out over the default background.
QImage WithHoles() {
    QImage image = Quadrants(kWidth, kHeight).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < kHeight / 2; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const QRgb c = image.pixel(x, y);
            image.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), x < kWidth / 2 ? 0 : 128));
        }
    return image;
}
QImage WithHolesOverBackground() {
    return Over(WithHoles(), codecs::DecodeOptions{}.background);
}

QImage Upright() {
    return Quadrants(kWidth, kHeight);
}
QImage P3Raw() {
    return P3Halves(kWidth, kHeight, false);
}
QImage P3AsSrgb() {
    return P3Halves(kWidth, kHeight, true);
}

bool SaveP3Png(const fs::path& path) {
    QImage image = P3Raw();
    const Bytes icc = DisplayP3Profile();
    image.setColorSpace(QColorSpace::fromIccProfile(
        QByteArray(reinterpret_cast<const char*>(icc.data()), qsizetype(icc.size()))));
    return image.colorSpace().isValid() && Save(image, path, "png");
}

bool SaveJpegWithIcc(const fs::path& path, const Bytes& icc, int pieces, bool reversed) {
    const fs::path plain = fs::path(path).concat(".plain.jpg");
    if (!Save(P3Raw(), plain, "jpg", 100))
        return false;
    WriteAll(path, WithJpegIcc(ReadAll(plain), icc, pieces, reversed));
    return true;
}

// One way of making the file; {in} is written by `source`, {out} is the file to decode.
struct Case {
    const char* name;
    const char* tool;                 // the program `command` needs, if any
    bool (*source)(const fs::path&);  // writes {in}, or the file itself without a command
    const char* command;
    QImage (*expected)();  // the upright picture, in sRGB, over the default background
    int tolerance;
    int margin;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

bool UprightPng(const fs::path& p) {
    return Save(Upright(), p, "png");
}
bool HolesPng(const fs::path& p) {
    return Save(WithHoles(), p, "png");
}
bool Ico(const fs::path& p) {
    return Save(WithHoles(), p, "ico");
}
bool TurnedHeic(const fs::path& p) {
    return WriteHeif(Upright(), {.turned = true}, p);
}
bool TurnedAvif(const fs::path& p) {
    return WriteHeif(Upright(), {.avif = true, .turned = true}, p);
}
bool P3NclxHeic(const fs::path& p) {
    return WriteHeif(P3Raw(), {.p3_nclx = true}, p);
}
bool P3NclxAvif(const fs::path& p) {
    return WriteHeif(P3Raw(), {.avif = true, .p3_nclx = true}, p);
}
bool P3Jpeg(const fs::path& p) {
    return SaveJpegWithIcc(p, DisplayP3Profile(), 1, false);
}
bool P3JpegInPieces(const fs::path& p) {
    return SaveJpegWithIcc(p, DisplayP3Profile(), 3, true);
}
bool SrgbJpeg(const fs::path& p) {
    return SaveJpegWithIcc(p, SrgbProfile(), 1, false);
}
// A profile that LittleCMS cannot read: the header's size and signature, then noise.
bool BrokenProfileJpeg(const fs::path& p) {
    Bytes broken(300, 0x5A);
    broken[2] = 0x01;
    broken[3] = 0x2C;
    return SaveJpegWithIcc(p, broken, 1, false);
}

// ImageMagick's CMYK JPEG (Adobe's inverted samples) with the swapped profile put in.
bool SwappedCmykJpeg(const fs::path& p) {
    const fs::path rgb = fs::path(p).concat(".rgb.png"), plain = fs::path(p).concat(".plain.jpg");
    if (!Save(Upright(), rgb, "png") ||
        !Shell("convert {in} -colorspace CMYK -quality 95 {out}", rgb, plain))
        return false;
    WriteAll(p, WithJpegIcc(ReadAll(plain), SwappedCmykProfile()));
    return true;
}
struct TiffClose {
    void operator()(TIFF* tiff) const noexcept { TIFFClose(tiff); }
};

// A CMYK TIFF of plain inks (no K) with the swapped profile in it, in 8 or 16 bits.
bool SwappedCmykTiff(const fs::path& p, int bits) {
    const QImage image = Upright();
    const Bytes icc = SwappedCmykProfile();
    const std::unique_ptr<TIFF, TiffClose> tiff(TIFFOpen(p.c_str(), "w"));
    if (!tiff || icc.empty())
        return false;
    TIFF* t = tiff.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(image.width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(image.height()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 8);
    TIFFSetField(t, TIFFTAG_ICCPROFILE, std::uint32_t(icc.size()), icc.data());
    const int scale = bits == 16 ? 257 : 1;
    std::vector<std::uint16_t> wide(std::size_t(image.width()) * 4);
    std::vector<std::uint8_t> narrow(wide.size());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            const int inks[4] = {255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c), 0};
            for (std::size_t s = 0; s < 4; ++s) {
                wide[std::size_t(x) * 4 + s] = std::uint16_t(inks[s] * scale);
                narrow[std::size_t(x) * 4 + s] = std::uint8_t(inks[s]);
            }
        }
        void* row = bits == 16 ? static_cast<void*>(wide.data()) : narrow.data();
        if (TIFFWriteScanline(t, row, std::uint32_t(y), 0) != 1)
            return false;
    }
    return true;
}
bool SwappedCmykTiff8(const fs::path& p) {
    return SwappedCmykTiff(p, 8);
}
bool SwappedCmykTiff16(const fs::path& p) {
    return SwappedCmykTiff(p, 16);
}

QImage UprightRedGreenSwapped() {
    QImage image = Upright();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            image.setPixel(x, y, qRgb(qGreen(c), qRed(c), qBlue(c)));
        }
    return image;
}

// heif-enc's own defaults, and lossy quality high enough for flat colours.
#define HEIF_ENC "heif-enc -q 95 {in} -o {out}"

const Case kCases[] = {
    {"heic", "heif-enc", UprightPng, HEIF_ENC, Upright, 8, 8},
    {"heic_alpha", "heif-enc", HolesPng, HEIF_ENC, WithHolesOverBackground, 8, 8},
    {"heic_turned", nullptr, TurnedHeic, nullptr, Upright, 8, 8},
    {"avif", "heif-enc", UprightPng, HEIF_ENC " -A", Upright, 8, 8},
    {"avif_turned", nullptr, TurnedAvif, nullptr, Upright, 8, 8},
    {"webp", "cwebp", UprightPng, "cwebp -quiet -q 95 {in} -o {out}", Upright, 8, 8},
    {"ico", nullptr, Ico, nullptr, WithHolesOverBackground, 0, 0},
    // Display P3 pictures come out in sRGB, whichever container holds the profile.
    {"jpeg_p3", nullptr, P3Jpeg, nullptr, P3AsSrgb, 4, 4},
    {"jpeg_p3_in_pieces", nullptr, P3JpegInPieces, nullptr, P3AsSrgb, 4, 4},
    {"png_p3", nullptr, SaveP3Png, nullptr, P3AsSrgb, 1, 0},
    {"webp_p3", "cwebp", SaveP3Png, "cwebp -quiet -lossless -metadata icc {in} -o {out}", P3AsSrgb,
     1, 0},
    {"tiff_p3", "convert", SaveP3Png, "convert {in} -compress lzw {out}", P3AsSrgb, 1, 0},
    {"heic_p3_icc", "heif-enc", SaveP3Png, HEIF_ENC, P3AsSrgb, 5, 4},
    {"heic_p3_nclx", nullptr, P3NclxHeic, nullptr, P3AsSrgb, 5, 4},
    {"avif_p3_nclx", nullptr, P3NclxAvif, nullptr, P3AsSrgb, 5, 4},
    {"jpeg_cmyk_profile", "convert", SwappedCmykJpeg, nullptr, UprightRedGreenSwapped, 16, 8},
    // The same profile in a TIFF; its table is coarse between its points, as in the JPEG.
    {"tiff_cmyk_profile", nullptr, SwappedCmykTiff8, nullptr, UprightRedGreenSwapped, 16, 0},
    {"tiff_cmyk16_profile", nullptr, SwappedCmykTiff16, nullptr, UprightRedGreenSwapped, 16, 0},
    // An sRGB profile changes nothing; a broken one is ignored, not a reason to refuse.
    {"jpeg_srgb_profile", nullptr, SrgbJpeg, nullptr, P3Raw, 3, 4},
    {"jpeg_broken_profile", nullptr, BrokenProfileJpeg, nullptr, P3Raw, 3, 4},
};

class ModernFormat : public testing::TestWithParam<Case> {};

TEST_P(ModernFormat, DecodesUprightInSrgbAtItsOwnSize) {
    const Case& c = GetParam();
    if (c.tool && !HasTool(c.tool))
        FAIL() << c.tool << " is not installed";
    // heif-enc tells its input's format by the name.
    const fs::path in = PathFor(std::string("in-") + c.name + ".png");
    const fs::path file = PathFor(c.name);
    ASSERT_TRUE(c.source(c.command ? in : file));
    if (c.command) {
        ASSERT_TRUE(Shell(c.command, in, file));
    }

    auto decoded = codecs::DecodeFile(file.string(), {});
    if (!decoded.ok() && decoded.reason() == kNoDecoder)
        FAIL() << kNoDecoder;
    ASSERT_TRUE(decoded.ok()) << decoded.reason();
    EXPECT_EQ(decoded->width, kWidth);
    EXPECT_EQ(decoded->height, kHeight);
    const int difference = MaxDifference(decoded->pixels, c.expected(), c.margin);
    EXPECT_GE(difference, 0) << "size " << decoded->pixels.width() << " × "
                             << decoded->pixels.height();
    EXPECT_LE(difference, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Modern, ModernFormat, testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
