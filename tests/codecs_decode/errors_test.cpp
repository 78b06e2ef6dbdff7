#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <optional>

#include <cstdio>  // jpeglib.h needs FILE declared first

#include <jpeglib.h>
#include <zlib.h>

#include "fixtures.h"
#include "platform/codecs/codecs.h"

namespace {

using namespace fixtures;
namespace fs = std::filesystem;

// Overwrites four bytes in place, highest first, so `at + 3` must lie inside `b`: 60000 is 0xEA60
// and becomes 00 00 EA 60.
void PutBig32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
}

// Goes through a file in the shared temporary folder, so a later call with the same name replaces
// the earlier file.
std::optional<Bytes> Written(const QImage& image, const char* format, const char* name) {
    const auto path = PathFor(name);
    if (!Save(image, path, format, 90))
        return std::nullopt;
    return ReadAll(path);
}

// `command` applied to a file of noise in the format `from`; nothing when its tool is
// missing.
std::optional<Bytes> Converted(const char* tool, const char* command, const char* name,
                               const char* from = "png") {
    if (!HasTool(tool))
        return std::nullopt;
    // The "in-" prefix keeps source and result apart even when both have the same extension, as
    // with jpegtran reading and writing .jpg.
    const auto in = PathFor(std::string("in-") + name + "." + from);
    const auto out = PathFor(name);
    if (!Save(Noise(64, 48), in, from, 90) || !Shell(command, in, out))
        return std::nullopt;
    return ReadAll(out);
}

// Cuts the tail and leaves the header whole, so the file is still recognised by its signature. An
// absent file passes through, which lets the makers be nested.
std::optional<Bytes> FirstHalf(std::optional<Bytes> file) {
    if (file)
        file->resize(file->size() / 2);
    return file;
}

// A small PNG whose header then claims the given size, with a correct checksum.
std::optional<Bytes> PngClaiming(std::uint32_t width, std::uint32_t height) {
    auto png = Written(Noise(8, 8), "png", "claim.png");
    if (png) {
        // The 8-byte signature, the chunk length and the chunk type come first, 4 bytes each for
        // the last two, so the width is at 16 and the height at 20.
        PutBig32(*png, 16, width);
        PutBig32(*png, 20, height);
        // The checksum covers the type and the 13 header bytes, 12 to 28, and is stored at 29. It
        // has to be computed after both sizes are written, or the file would be refused for its
        // checksum instead of its size.
        PutBig32(*png, 29, std::uint32_t(crc32(0, png->data() + 12, 17)));
    }
    return png;
}

// Sets the size in a JPEG's frame header (baseline or progressive).
std::optional<Bytes> JpegClaiming(std::optional<Bytes> jpeg, int width, int height) {
    if (!jpeg)
        return jpeg;
    // Starts after the two-byte start marker. From the marker at i, two bytes of marker, two of
    // length and one of precision put the height at i + 5 and the width at i + 7, both high byte
    // first. The loop bound keeps i + 8 inside the file. The first match is patched; without one
    // there is no result.
    for (std::size_t i = 2; i + 9 < jpeg->size(); ++i)
        if ((*jpeg)[i] == 0xFF && ((*jpeg)[i + 1] == 0xC0 || (*jpeg)[i + 1] == 0xC2)) {
            (*jpeg)[i + 5] = std::uint8_t(height >> 8);
            (*jpeg)[i + 6] = std::uint8_t(height);
            (*jpeg)[i + 7] = std::uint8_t(width >> 8);
            (*jpeg)[i + 8] = std::uint8_t(width);
            return jpeg;
        }
    return std::nullopt;
}

// A baseline JPEG whose frame gives the height as 0 and a DNL marker after the scan gives
// it, as the format allows.
std::optional<Bytes> JpegWithDnl() {
    std::optional<Bytes> jpeg = Written(Noise(16, 16), "jpg", "dnl.jpg");
    if (!jpeg || jpeg->size() < 4)
        return std::nullopt;
    jpeg = JpegClaiming(jpeg, 16, 0);
    if (!jpeg)
        return jpeg;
    jpeg->insert(jpeg->end() - 2, {0xFF, 0xDC, 0, 4, 0, 16});
    return jpeg;
}

std::optional<Bytes> GifClaiming(int width, int height) {
    auto gif = Converted("convert", "convert {in} {out}", "claim.gif");
    // The logical screen size follows the six signature bytes, low byte first, so 60000 is stored
    // as 60 EA.
    if (gif) {
        (*gif)[6] = std::uint8_t(width), (*gif)[7] = std::uint8_t(width >> 8);
        (*gif)[8] = std::uint8_t(height), (*gif)[9] = std::uint8_t(height >> 8);
    }
    return gif;
}

// Keeps a small logical screen but makes the first frame claim width × height.
std::optional<Bytes> GifFrameClaiming(int width, int height) {
    auto gif = Converted("convert", "convert {in} {out}", "frame.gif");
    if (!gif)
        return gif;
    Bytes& b = *gif;
    // Six signature bytes and seven of screen descriptor come before the optional global colour
    // table.
    std::size_t at = 13;
    // The low three bits n of the flags mean 2^(n+1) colours of three bytes: n = 7 gives 3 << 8 =
    // 768 bytes to step over.
    if (b[10] & 0x80)
        at += 3u << ((b[10] & 7) + 1);
    while (at < b.size() && b[at] == 0x21) {  // extensions: label, then sub-blocks
        at += 2;
        // A sub-block is a length byte and that many data bytes, and a zero length ends the chain.
        // The bounds check stops the walk on a file that lacks the zero.
        while (at < b.size() && b[at] != 0)
            at += b[at] + 1u;
        ++at;
    }
    // Patching goes ahead only at an image separator with its whole descriptor present. Four bytes
    // of left and top offset follow the separator, so the width starts at `at + 5`.
    if (at + 9 >= b.size() || b[at] != 0x2C)
        return std::nullopt;
    b[at + 5] = std::uint8_t(width), b[at + 6] = std::uint8_t(width >> 8);
    b[at + 7] = std::uint8_t(height), b[at + 8] = std::uint8_t(height >> 8);
    return gif;
}

// Builds the 54 header bytes by hand, 14 for the file and 40 for the picture. A negative height
// means rows stored from the top down, so -60000 still claims 60000 rows.
std::optional<Bytes> BmpClaiming(std::int32_t width, std::int32_t height) {
    Bytes bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0};
    // The cast to unsigned makes the shifts of a negative height give its two's complement bytes.
    for (std::int32_t v : {width, height})
        for (int i = 0; i < 4; ++i)
            bmp.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i)));
    const std::array<std::uint8_t, 4> planes_bits = {1, 0, 24, 0};
    bmp.insert(bmp.end(), planes_bits.begin(), planes_bits.end());
    // Zeros fill the rest of the header, where compression 0 means plain pixels, and add 1024
    // bytes of data, far less than the size claims.
    bmp.resize(54 + 1024, 0);
    return bmp;
}

// Frees what libjpeg allocated inside the struct; the struct itself lives on the stack of
// WriteJpeg.
struct JpegDestroy {
    void operator()(jpeg_compress_struct* info) const { jpeg_destroy_compress(info); }
};
// jpeg_mem_dest allocates its output with malloc, so delete would be the wrong way to release it.
struct MallocFree {
    void operator()(unsigned char* p) const { std::free(p); }
};

// Writes the picture with the given scan script; libjpeg's default error exit ends the
// test program on a bad script, which is a fault of this test.
Bytes WriteJpeg(const QImage& picture, const std::vector<jpeg_scan_info>& scans) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    std::unique_ptr<jpeg_compress_struct, JpegDestroy> owner(&info);
    // A null buffer tells jpeg_mem_dest to allocate one and enlarge it as the output grows.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Set after jpeg_set_defaults, which clears any scan script. libjpeg keeps only the pointer,
    // so `scans` has to outlive the compression.
    info.scan_info = scans.data();
    info.num_scans = int(scans.size());
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline itself, so the loop needs no counter of its own.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Ownership is taken after jpeg_finish_compress, since growth may have replaced the buffer and
    // the final pointer and size are stored at the end. The returned copy is made before the
    // owners release anything.
    std::unique_ptr<unsigned char, MallocFree> written(buffer);
    return Bytes(buffer, buffer + size);
}

// A progressive JPEG of 568 scans: DC once, then every AC coefficient of every component
// on its own, sent in three steps of successive approximation. (cjpeg's and jpegtran's
// scan scripts stop at 100 scans, so libjpeg writes it here.)
std::optional<Bytes> JpegOfManyScans() {
    // The count is 1 + 3 steps × 3 components × 63 coefficients = 568.
    std::vector<jpeg_scan_info> scans;
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    for (int step = 0; step < 3; ++step)
        for (int c = 0; c < 3; ++c)
            for (int k = 1; k < 64; ++k) {
                // The first step sends a coefficient without its two lowest bits (ah 0, al 2), and
                // the next two add one bit each (2, 1 and then 1, 0). A refinement's ah must equal
                // the al before it.
                const int ah = step == 0 ? 0 : 3 - step, al = 2 - step;
                scans.push_back({1, {c, 0, 0, 0}, k, k, ah, al});
            }
    return WriteJpeg(Noise(64, 48), scans);
}

std::optional<Bytes> Text() {
    const std::string text = "Это просто текст, а не рисунок.\n";
    return Bytes(text.begin(), text.end());
}

// XOR with a non-zero value is sure to change the byte. Noise hardly compresses, so the middle of
// the file falls in the pixel data, and the length stays as it was.
std::optional<Bytes> PngWithDamagedData() {
    auto png = Written(Noise(64, 48), "png", "damaged.png");
    if (png)
        (*png)[png->size() / 2] ^= 0x55;
    return png;
}

struct BadCase {
    const char* name;
    std::optional<Bytes> (*make)();
    const char* file_name;
    core::Failure code;
    // For a refusal whose sentence is made where it fails: the start of what the user reads.
    const char* text = nullptr;
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr auto kDamaged = core::Failure::Damaged;
constexpr auto kTooLarge = core::Failure::TooLarge;

const BadCase kBadFiles[] = {
    {"empty", [] { return std::optional<Bytes>(Bytes{}); }, "empty.png", core::Failure::Empty},
    {"text_named_jpg", Text, "text.jpg", core::Failure::NotAPicture},
    {"truncated_jpeg", [] { return FirstHalf(Written(Noise(64, 48), "jpg", "t.jpg")); }, "t.jpg",
     kDamaged},
    {"truncated_png", [] { return FirstHalf(Written(Noise(64, 48), "png", "t.png")); }, "t.png",
     kDamaged},
    {"png_damaged_data", PngWithDamagedData, "d.png", kDamaged},
    // Not ours by signature, yet Qt would take it for a JPEG and half-decode it.
    {"jpeg_with_damaged_signature",
     [] {
         auto jpeg = Written(Noise(64, 48), "jpg", "sig.jpg");
         if (jpeg)
             (*jpeg)[2] = 0;
         return jpeg;
     },
     "sig.jpg", kDamaged},
    {"truncated_gif", [] { return FirstHalf(Converted("convert", "convert {in} {out}", "t.gif")); },
     "t.gif", kDamaged},
    {"truncated_tiff",
     [] { return FirstHalf(Converted("convert", "convert {in} -compress lzw {out}", "t.tif")); },
     "t.tif", kDamaged},
    {"truncated_webp",
     [] { return FirstHalf(Converted("cwebp", "cwebp -quiet -lossless {in} -o {out}", "t.webp")); },
     "t.webp", kDamaged},
    {"png_claiming_60000", [] { return PngClaiming(60000, 60000); }, "big.png", kTooLarge},
    {"png_claiming_past_the_side", [] { return PngClaiming(70000, 10); }, "side.png", kTooLarge,
     "Рисунок слишком большой: 70000 × 10 точек (не больше 65535 по стороне"},
    {"jpeg_claiming_60000",
     [] { return JpegClaiming(Written(Noise(16, 16), "jpg", "big.jpg"), 60000, 60000); }, "big.jpg",
     kTooLarge},
    {"gif_claiming_60000", [] { return GifClaiming(60000, 60000); }, "big.gif", kTooLarge},
    {"gif_frame_claiming_60000", [] { return GifFrameClaiming(60000, 60000); }, "frame.gif",
     kTooLarge},
    {"bmp_claiming_60000", [] { return BmpClaiming(60000, -60000); }, "big.bmp", kTooLarge},
    {"progressive_jpeg_of_72_megapixels",
     [] {
         return JpegClaiming(
             Converted("jpegtran", "jpegtran -progressive -outfile {out} {in}", "p.jpg", "jpg"),
             9000, 8000);
     },
     "p72.jpg", kTooLarge,
     "Прогрессивный JPEG слишком большой: 9000 × 8000 точек (не больше 64 мегапикселей)"},
    {"jpeg_of_568_scans", JpegOfManyScans, "scans.jpg", core::Failure::TooComplex,
     "Слишком много проходов в прогрессивном JPEG (больше 500)"},
    // Legal but rare, and not damaged.
    {"jpeg_height_in_dnl", JpegWithDnl, "dnl.jpg", core::Failure::Unsupported,
     "Этот вид JPEG не поддерживается: высота рисунка задана после первого прохода, маркером DNL"},
};

class DecodeBadFile : public testing::TestWithParam<BadCase> {};

TEST_P(DecodeBadFile, IsRefusedWithAReason) {
    const BadCase& c = GetParam();
    const std::optional<Bytes> bytes = c.make();
    if (!bytes)
        FAIL() << "the tool that makes this file is missing or failed";
    const auto path = PathFor(std::string("bad-") + c.file_name);
    WriteAll(path, *bytes);
    auto decoded = codecs::DecodeFile(path.string(), {});
    ASSERT_FALSE(decoded.ok()) << "decoded as " << decoded->width << " × " << decoded->height;
    EXPECT_EQ(decoded.code(), c.code) << decoded.reason();
    if (c.text) {
        EXPECT_EQ(decoded.reason().rfind(c.text, 0), 0u) << decoded.reason();
    }
}

INSTANTIATE_TEST_SUITE_P(BadFiles, DecodeBadFile, testing::ValuesIn(kBadFiles),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(DecodeBadFile, MissingFileIsRefused) {
    auto decoded = codecs::DecodeFile(PathFor("no-such-file.png").string(), {});
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.code(), core::Failure::NotFound) << decoded.reason();
}

// The scan limit refuses only what passes it: an ordinary progressive file decodes.
TEST(DecodeBadFile, ProgressiveJpegUnderTheScanLimitDecodes) {
    auto file =
        Converted("jpegtran", "jpegtran -progressive -outfile {out} {in}", "ok-p.jpg", "jpg");
    if (!file)
        FAIL() << "jpegtran is missing";
    auto decoded = codecs::DecodeMemory(*file, {});
    ASSERT_TRUE(decoded.ok()) << decoded.reason();
    EXPECT_EQ(decoded->pixels.width(), 64);
}

}  // namespace

namespace {

// Stray bytes between two segments, as some cameras write them, damage no pixel: the
// picture decodes exactly as without them. Damage inside the coded data is still refused.
TEST(DecodeJpeg, StrayBytesBetweenSegmentsAreTolerated) {
    auto jpeg = Written(Noise(32, 24), "jpg", "stray.jpg");
    ASSERT_TRUE(jpeg);
    const Bytes& clean = *jpeg;
    // Guards the reads at 4 and 5 and makes sure that a marker follows the start of the file.
    ASSERT_TRUE(clean.size() > 6 && clean[2] == 0xFF);
    // The first segment starts at 2, and its length counts its own two bytes but not the marker: a
    // length of 16 puts the next segment at 20.
    const std::size_t after_first_segment = 4 + (std::size_t(clean[4]) << 8 | clean[5]);
    Bytes padded = clean;
    // None of the three bytes is FF, so they cannot be read as the start of a marker.
    padded.insert(padded.begin() + std::ptrdiff_t(after_first_segment), {0x00, 0x17, 0x42});

    auto expected = codecs::DecodeMemory(clean, {});
    auto decoded = codecs::DecodeMemory(padded, {});
    ASSERT_TRUE(expected.ok()) << expected.reason();
    ASSERT_TRUE(decoded.ok()) << decoded.reason();
    ASSERT_EQ(decoded->pixels.width(), expected->pixels.width());
    ASSERT_EQ(decoded->pixels.height(), expected->pixels.height());
    // Both pictures come from the same decoder and the same coded data, so they are compared
    // exactly, with no tolerance for JPEG loss.
    for (int y = 0; y < expected->pixels.height(); ++y)
        for (int x = 0; x < expected->pixels.width(); ++x)
            ASSERT_EQ(decoded->pixels.row(y)[x], expected->pixels.row(y)[x]) << x << "," << y;
}

}  // namespace
