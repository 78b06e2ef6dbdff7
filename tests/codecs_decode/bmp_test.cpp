/*
 * Builds BMP files in memory, hands them to codecs::DecodeMemory and compares the pixels, or the
 * kind of refusal, with what the bytes call for. For uncompressed variants, a case drives Picture,
 * which makes the source image, and WriteBmp, which stores it; Unpack then predicts what survives
 * narrow channels, so source and prediction must share the same masks and index formula. For
 * compressed variants the pixel data is given byte by byte beside the rows it should produce. A
 * last test puts a real PNG where the pixel data would be.
 */
#include <gtest/gtest.h>

#include <bit>

#include "fixtures.h"
#include "platform/codecs/codecs.h"
#include "tests/support/refusal.h"
#include "tests/support/sample_files.h"

namespace {

using namespace fixtures;

// A BMP variant, written byte by byte so that every field is the test's own.
struct BmpCase {
    // Becomes part of the gtest test name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    int bits;
    int header;       // 12 (OS/2), 40, 108 or 124
    int compression;  // 0 BI_RGB, 3 BI_BITFIELDS
    // Red, green, blue, alpha, in that order. A zero mask means the channel is not stored; palette
    // and 24-bit variants leave all four at zero because they never reach Pack.
    std::uint32_t masks[4];
    // Stored as a negative height in the header, with the rows written from the top.
    bool top_down;
    int colours;  // distinct colours of the picture, for palette variants
};

// gtest picks this up to show a failing parameter by name instead of dumping its bytes.
void PrintTo(const BmpCase& c, std::ostream* out) {
    *out << c.name;
}

// Each channel of the colour, cut to its mask's width, placed at the mask.
std::uint32_t Pack(QRgb c, const std::uint32_t masks[4]) {
    const int values[4] = {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
    std::uint32_t p = 0;
    for (int i = 0; i < 4; ++i) {
        // An absent channel has to be skipped: countr_zero(0) is 32, and shifting a 32-bit value
        // that far is undefined.
        if (!masks[i])
            continue;
        const int shift = std::countr_zero(masks[i]);
        // The largest value the channel can hold, provided the mask's bits are contiguous: 0x07E0
        // gives shift 5 and max 63.
        const std::uint32_t max = masks[i] >> shift;
        // Scaling rounds down: 200 in a five-bit channel is 200 * 31 / 255 = 24.
        p |= (std::uint32_t(values[i]) * max / 255) << shift;
    }
    return p;
}

// The colour as it comes back from the packed channels.
QRgb Unpack(QRgb c, const std::uint32_t masks[4]) {
    const std::uint32_t p = Pack(c, masks);
    // Without an alpha mask the pixel is opaque, so alpha starts at 255 while the colours start at
    // 0.
    int v[4] = {0, 0, 0, 255};
    for (int i = 0; i < 4; ++i) {
        if (!masks[i])
            continue;
        const int shift = std::countr_zero(masks[i]);
        const std::uint32_t max = masks[i] >> shift;
        // Half of max is added to round to nearest. The 24 stored for 200 in five bits comes back
        // as (24 * 255 + 15) / 31 = 197, and an eight-bit channel comes back unchanged.
        v[i] = int((((p & masks[i]) >> shift) * 255 + max / 2) / max);
    }
    return qRgba(v[0], v[1], v[2], v[3]);
}

QImage Picture(const BmpCase& c) {
    // At 13 pixels a row, each depth used here except 32 bits needs padding bytes, so a wrong
    // stride shows up as shifted rows.
    QImage image(13, 7, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The same index formula is used in WriteBmp for palette pixels, and the two must
            // change together. The largest sum is 12 * 3 + 6 * 5 = 66, so only the 2- and
            // 16-colour variants wrap around.
            const int k = (x * 3 + y * 5) % (c.colours ? c.colours : 251);
            image.setPixel(
                x, y,
                qRgba(k * 37 % 256, k * 91 % 256, k * 13 % 256, c.masks[3] ? k * 53 % 256 : 255));
        }
    return image;
}

// At 8 bits or fewer the pixels are written as indices worked out again from x and y, not looked
// up from the image; deeper variants take their colours from the image.
Bytes WriteBmp(const BmpCase& c, const QImage& image) {
    const int w = image.width(), h = image.height();
    // Rows are padded to whole 32-bit words: 13 pixels of 24 bits are 312 bits, giving 10 words or
    // 40 bytes, of which 39 are used.
    const int stride = (w * c.bits + 31) / 32 * 4;
    const int palette_entry = c.header == 12 ? 3 : 4;
    const int palette = c.bits <= 8 ? c.colours : 0;
    Bytes b;
    samples::AppendBmpHeaders(b, {.width = w,
                                  .height = c.top_down ? -h : h,
                                  .bits = std::uint32_t(c.bits),
                                  .size = std::uint32_t(c.header),
                                  .compression = std::uint32_t(c.compression),
                                  .palette = std::uint32_t(palette),
                                  .pixel_bytes = std::uint32_t(stride * h),
                                  .masks = {c.masks[0], c.masks[1], c.masks[2], c.masks[3]}});
    for (int i = 0; i < palette; ++i) {
        const int k = i;
        // Blue, green, red, with the multipliers Picture uses for those channels, so that entry k
        // is exactly the colour Picture gives to index k.
        b.push_back(std::uint8_t(k * 13 % 256));
        b.push_back(std::uint8_t(k * 91 % 256));
        b.push_back(std::uint8_t(k * 37 % 256));
        if (palette_entry == 4)
            b.push_back(0);
    }
    for (int row = 0; row < h; ++row) {
        // Bottom-up files begin with the last row: with seven rows, stored row 0 is y = 6.
        const int y = c.top_down ? row : h - 1 - row;
        Bytes line(std::size_t(stride), 0);
        for (int x = 0; x < w; ++x) {
            const QRgb colour = image.pixel(x, y);
            if (c.bits <= 8) {
                const int k = (x * 3 + y * 5) % c.colours;
                const int bit = x * c.bits;
                // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 0 is
                // shifted by 4 and x = 1 by 0. The line starts zeroed, so OR is enough to combine
                // them.
                line[std::size_t(bit / 8)] |= std::uint8_t(k << (8 - c.bits - bit % 8));
            } else if (c.bits == 24) {
                line[std::size_t(x) * 3] = std::uint8_t(qBlue(colour));
                line[std::size_t(x) * 3 + 1] = std::uint8_t(qGreen(colour));
                line[std::size_t(x) * 3 + 2] = std::uint8_t(qRed(colour));
            } else {
                const std::uint32_t p = Pack(colour, c.masks);
                // The packed pixel is stored lowest byte first.
                for (int i = 0; i < c.bits / 8; ++i)
                    line[std::size_t(x * c.bits / 8 + i)] = std::uint8_t(p >> (8 * i));
            }
        }
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

// The BI_RGB entries at 16 and 32 bits still list masks, because Pack and Unpack need the layout
// even where the format implies it. The last entry has ten-bit colours and two-bit alpha, so its
// channels do not fall on byte boundaries.
const BmpCase kVariants[] = {
    {"one_bit", 1, 40, 0, {}, false, 2},
    {"four_bit", 4, 40, 0, {}, false, 16},
    {"eight_bit", 8, 40, 0, {}, false, 200},
    // An OS/2 palette always has 2^bits entries of three bytes.
    {"eight_bit_os2", 8, 12, 0, {}, false, 256},
    {"rgb555", 16, 40, 0, {0x7C00, 0x03E0, 0x001F, 0}, false, 0},
    {"rgb565_bitfields", 16, 40, 3, {0xF800, 0x07E0, 0x001F, 0}, false, 0},
    {"rgb24_bottom_up", 24, 40, 0, {}, false, 0},
    {"rgb24_top_down", 24, 40, 0, {}, true, 0},
    {"rgb32", 32, 40, 0, {0xFF0000, 0xFF00, 0xFF, 0}, false, 0},
    {"argb32_v4", 32, 108, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, true, 0},
    {"argb32_v5_odd_masks", 32, 124, 3, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}, false, 0},
};

class DecodeBmp : public testing::TestWithParam<BmpCase> {};

TEST_P(DecodeBmp, ReadsTheVariant) {
    const BmpCase& c = GetParam();
    const QImage image = Picture(c);
    const gdi::Pixel background = gdi::Rgb(40, 90, 200);
    QImage expected(image.size(), QImage::Format_ARGB32);
    // Palette and 24-bit files keep eight bits a channel and must return the source exactly; the
    // others are expected as Unpack rounds them.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            expected.setPixel(x, y,
                              c.bits <= 8 || c.bits == 24 ? image.pixel(x, y)
                                                          : Unpack(image.pixel(x, y), c.masks));
    const Bytes file = WriteBmp(c, image);

    auto decoded = codecs::DecodeMemory(file, {.background = background});
    ASSERT_TRUE(decoded.ok()) << decoded.reason();
    // No difference is allowed, so the decoder has to round narrow channels just as Unpack does.
    // Blending over the background matters only for the two variants with an alpha mask.
    EXPECT_EQ(MaxDifference(decoded->pixels, Over(expected, background)), 0);

    // The same file cut short anywhere inside its pixels is refused.
    const Bytes cut(file.begin(), file.end() - 3);
    // Three bytes is less than the shortest row, so only the last stored row is incomplete. In the
    // 8-bit variants those bytes are all padding (13 of 16 are used), and the file must still be
    // refused.
    auto refused = codecs::DecodeMemory(cut, {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.code(), core::Failure::Damaged) << refused.reason();
}

INSTANTIATE_TEST_SUITE_P(Variants, DecodeBmp, testing::ValuesIn(kVariants),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

// A 40-byte-header BMP of `compression` (1 RLE8, 2 RLE4, 5 an embedded PNG) whose palette
// is red, green, blue, white, and whose pixel data is `data` as given.
Bytes CompressedBmp(int width, int height, int bits, int compression, const Bytes& data) {
    Bytes b;
    samples::AppendBmpHeaders(b, {.width = width,
                                  .height = height,
                                  .bits = std::uint32_t(bits),
                                  .compression = std::uint32_t(compression),
                                  .palette = compression == 5 ? 0u : 4u,
                                  .pixel_bytes = std::uint32_t(data.size())});
    // Each word is 0xRRGGBB and goes out lowest byte first, which gives the blue, green, red, zero
    // order of a palette entry: 0xFF0000 becomes 00 00 FF 00, red.
    if (compression != 5)
        for (const std::uint32_t bgr : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu})
            samples::Le32(b, bgr);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// `pair` `times` over, then `end`.
Bytes Repeat(std::size_t times, const Bytes& pair, const Bytes& end = {}) {
    Bytes out;
    for (std::size_t i = 0; i < times; ++i)
        out.insert(out.end(), pair.begin(), pair.end());
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

// kHolder is what pixels that no run sets show when the options name no background.
const gdi::Pixel kRed = gdi::Rgb(255, 0, 0), kGreen = gdi::Rgb(0, 255, 0),
                 kBlue = gdi::Rgb(0, 0, 255), kWhite = gdi::Rgb(255, 255, 255),
                 kHolder = gdi::Rgb(128, 255, 255);

struct CompressedCase {
    const char* name;
    int width, height, bits, compression;
    // Pairs of count and palette index, with a zero count introducing a command. In the first case
    // 2,0 and 2,1 give two red and two green, 0,0 ends the row, 0,4 announces four literal indices
    // 2,3,2,3, and 0,1 ends the bitmap. In RLE4 the two nibbles alternate, so 3,0x12 gives indices
    // 1, 2, 1.
    Bytes data;
    // Decoded: the rows top-down; refused: how.
    std::vector<std::vector<gdi::Pixel>> rows;
    // When set, the file must be refused this way and rows is left empty.
    std::optional<support::Refusal> refusal = std::nullopt;
};

class CompressedBmpTest : public testing::TestWithParam<CompressedCase> {};

// In the jump case, one blue pixel and a jump of 2 right lead to x = 3 in a row of four, where a
// run of two whites follows. Only one fits, and the expected rows show the excess dropped rather
// than wrapped or refused.
TEST_P(CompressedBmpTest, DecodesWhatTheRunsSetAndRefusesWhatTheyCannotFill) {
    const CompressedCase& c = GetParam();
    const auto picture =
        codecs::DecodeMemory(CompressedBmp(c.width, c.height, c.bits, c.compression, c.data), {});
    if (c.refusal) {
        ASSERT_FALSE(picture);
        EXPECT_TRUE(support::IsRefusal(picture.error(), *c.refusal));
        return;
    }
    ASSERT_TRUE(picture) << picture.reason();
    // Sizes are asserted before any pixel is read, so a wrong size stops the test instead of
    // indexing past a row.
    ASSERT_EQ(picture->pixels.height(), int(c.rows.size()));
    for (std::size_t y = 0; y < c.rows.size(); ++y) {
        ASSERT_EQ(picture->pixels.width(), int(c.rows[y].size()));
        // The top byte is forced on, leaving only the colour to be compared.
        for (std::size_t x = 0; x < c.rows[y].size(); ++x)
            EXPECT_EQ(picture->pixels.row(int(y))[x] | 0xFF000000u, c.rows[y][x])
                << "at " << x << ", " << y;
    }
}

// Rows are stored bottom-up: the first run is the picture's last row.
INSTANTIATE_TEST_SUITE_P(
    Runs, CompressedBmpTest,
    testing::Values(CompressedCase{"rle8_runs_and_literal",
                                   4,
                                   2,
                                   8,
                                   1,
                                   {2, 0, 2, 1, 0, 0, 0, 4, 2, 3, 2, 3, 0, 1},
                                   {{kBlue, kWhite, kBlue, kWhite}, {kRed, kRed, kGreen, kGreen}}},
                    // A jump right 2 and down 1 skips pixels, which show the background.
                    CompressedCase{"rle8_jump",
                                   4,
                                   2,
                                   8,
                                   1,
                                   {1, 2, 0, 2, 2, 1, 2, 3, 0, 1},
                                   {{
                                        kHolder,
                                        kHolder,
                                        kHolder,
                                        kWhite,
                                    },
                                    {kBlue, kHolder, kHolder, kHolder}}},
                    CompressedCase{
                        "rle4_nibbles", 3, 1, 4, 2, {3, 0x12, 0, 1}, {{kGreen, kBlue, kGreen}}},
                    // Writers may leave the end mark out once every row is given.
                    CompressedCase{"rle8_without_end_mark", 2, 1, 8, 1, {2, 3}, {{kWhite, kWhite}}},
                    CompressedCase{"rle8_truncated",
                                   4,
                                   3,
                                   8,
                                   1,
                                   {4, 1, 0, 0, 4},
                                   {},
                                   support::Refusal{core::Failure::Damaged}},
                    CompressedCase{"rle8_literal_cut_short",
                                   4,
                                   1,
                                   8,
                                   1,
                                   {0, 4, 1, 2},
                                   {},
                                   support::Refusal{core::Failure::Damaged}},
                    // 100 megapixels claimed by a few kilobytes that end the bitmap at once, or set
                    // a row and a half: refused before anything is allocated.
                    CompressedCase{"rle8_end_at_once_65535x1525",
                                   65535,
                                   1525,
                                   8,
                                   1,
                                   Repeat(1600, {0, 1}),
                                   {},
                                   support::Refusal{core::Failure::TooLarge}},
                    CompressedCase{"rle8_few_runs_65535x1525",
                                   65535,
                                   1525,
                                   8,
                                   1,
                                   Repeat(400, {255, 1}, {0, 1}),
                                   {},
                                   support::Refusal{core::Failure::TooLarge}},
                    CompressedCase{"png_without_png",
                                   2,
                                   2,
                                   0,
                                   5,
                                   {1, 2, 3, 4},
                                   {},
                                   support::Refusal{core::Failure::Damaged}}),
    [](const testing::TestParamInfo<CompressedCase>& test) {
        return std::string(test.param.name);
    });

// A PNG in place of the pixel data is decoded as the PNG it is.
TEST(CompressedBmp, EmbeddedPngIsDecoded) {
    QImage image(3, 2, QImage::Format_RGB32);
    // PNG is lossless, so the one fill colour can be compared exactly.
    image.fill(QColor(10, 200, 30));
    ASSERT_TRUE(Save(image, PathFor("inside.png"), "png"));
    // The depth is given as 0 because the PNG carries its own; width and height agree with the
    // embedded picture.
    const auto picture =
        codecs::DecodeMemory(CompressedBmp(3, 2, 0, 5, ReadAll(PathFor("inside.png"))), {});
    ASSERT_TRUE(picture) << picture.reason();
    EXPECT_EQ(picture->width, 3);
    // The last pixel of the last row, so a decode that stopped early would be noticed.
    EXPECT_EQ(picture->pixels.row(1)[2] | 0xFF000000u, gdi::Rgb(10, 200, 30));
}

}  // namespace
