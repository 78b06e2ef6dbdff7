/*
 * Writes small and very large TIFFs with libtiff and checks what DecodeMemory makes of them:
 * colours, alpha, choice of page, orientation, huge strips and the cost of JPEG tiles. WriteTiff
 * turns a Page description into file bytes by asking its sample function for each value, and
 * WritePages makes files of several plain pages. Both close the file before reading it back, since
 * libtiff finishes it on closing. The tests then compare single pixels through At, or the failure
 * code where a refusal is expected.
 */
#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "fixtures.h"
#include "platform/codecs/codecs.h"
#include "tests/support/sample_files.h"

namespace {

using namespace fixtures;

const gdi::Pixel kHolder = gdi::Rgb(128, 255, 255);

// Lets a unique_ptr own the handle. TIFFClose also writes out what is still pending, so the file
// is complete only after the pointer is gone.
struct TiffClose {
    void operator()(TIFF* tiff) const noexcept { TIFFClose(tiff); }
};

// A page to write with libtiff: every sample of every pixel is `sample(x, y, s)`.
struct Page {
    std::uint32_t width = 4, height = 3;
    // The defaults describe a plain 8-bit RGB page, so a test sets only what it is about.
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    std::uint16_t bits = 8;
    std::uint16_t samples = 3;
    std::uint16_t extra = 0;  // the ExtraSamples type of the last sample, 0 for none
    std::uint32_t rows_per_strip = 1;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t orientation = 0;  // 0: no tag
    // It has no default: a page written without one would throw std::bad_function_call at the
    // first pixel.
    std::function<std::uint32_t(std::uint32_t x, std::uint32_t y, int s)> sample;
};

Bytes WriteTiff(const Page& page, const std::string& name) {
    const auto path = PathFor(name);
    {
        // The inner block ends the handle's life before ReadAll below; reading earlier could miss
        // the directory.
        std::unique_ptr<TIFF, TiffClose> tiff(TIFFOpen(path.c_str(), "w"));
        EXPECT_TRUE(tiff);
        // EXPECT_TRUE only records the failure, and GoogleTest's ASSERT macros cannot be used in a
        // function that returns a value, so the null handle is left by hand.
        if (!tiff)
            return {};
        TIFF* t = tiff.get();
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, page.bits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, page.samples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, page.photometric);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, page.rows_per_strip);
        TIFFSetField(t, TIFFTAG_COMPRESSION, page.compression);
        // The quality tag belongs to the deflate codec, so libtiff knows it only once the
        // compression is set. Level 1 favours speed over size.
        if (page.compression == COMPRESSION_ADOBE_DEFLATE)
            TIFFSetField(t, TIFFTAG_ZIPQUALITY, 1);
        if (page.extra) {
            // libtiff takes this tag as a count and an array, even for a single extra sample.
            const std::uint16_t types[] = {page.extra};
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, types);
        }
        if (page.orientation)
            TIFFSetField(t, TIFFTAG_ORIENTATION, page.orientation);
        // Rows are padded to whole bytes: four bilevel pixels take (4 + 7) / 8 = 1 byte, four
        // 4-bit ones 2.
        const std::size_t row_bytes = (std::size_t(page.width) * page.samples * page.bits + 7) / 8;
        std::vector<std::uint8_t> row(row_bytes);
        for (std::uint32_t y = 0; y < page.height; ++y) {
            // Samples below 8 bits are ORed into place, so bits left from the row before would mix
            // in.
            std::fill(row.begin(), row.end(), 0);
            for (std::uint32_t x = 0; x < page.width; ++x)
                for (int s = 0; s < page.samples; ++s) {
                    const std::uint32_t v = page.sample(x, y, s);
                    // Samples of one pixel stand side by side, matching PLANARCONFIG_CONTIG above.
                    const std::size_t index = std::size_t(x) * page.samples + std::size_t(s);
                    if (page.bits == 16) {
                        const auto v16 = std::uint16_t(v);
                        // Copied in the machine's own byte order, which is what libtiff expects of
                        // a scanline buffer.
                        std::memcpy(&row[2 * index], &v16, 2);
                    } else if (page.bits == 8) {
                        row[index] = std::uint8_t(v);
                    } else {
                        const std::size_t bit = index * page.bits;
                        // The first sample takes the highest bits. At 4 bits, value 5 is shifted
                        // by 4 for x = 0 and by 0 for x = 1, giving 0x55. This holds for depths
                        // that divide 8 and values that fit the depth; larger ones would spill
                        // into the neighbour.
                        row[bit / 8] |= std::uint8_t(v << (8 - page.bits - int(bit % 8)));
                    }
                }
            EXPECT_EQ(TIFFWriteScanline(t, row.data(), y, 0), 1);
        }
    }
    return ReadAll(path);
}

// Sets the top byte to 255, so that a comparison with a gdi::Rgb value turns on the colour alone.
gdi::Pixel At(const codecs::Picture& picture, int x, int y) {
    return picture.pixels.row(y)[x] | 0xFF000000u;
}

// Straight and premultiplied alpha, grey and colour: each composited as what it is.
struct AlphaCase {
    const char* name;
    std::uint16_t photometric;
    std::uint16_t samples;
    // 0 when no sample is alpha, as in Page.
    std::uint16_t extra;
    std::uint16_t bits;
    // Needs at least `samples` entries, since the page's sample function indexes it by sample
    // number.
    std::vector<std::uint32_t> pixel;  // the samples of every pixel
    gdi::Pixel expected;
};

class TiffAlpha : public testing::TestWithParam<AlphaCase> {};

TEST_P(TiffAlpha, IsCompositedOverTheBackgroundAsItWasStored) {
    const AlphaCase& c = GetParam();
    Page page;
    page.photometric = c.photometric;
    page.samples = c.samples;
    page.extra = c.extra;
    page.bits = c.bits;
    // Holding `c` by reference is fine because the page does not outlive the test body.
    page.sample = [&c](std::uint32_t, std::uint32_t, int s) { return c.pixel[std::size_t(s)]; };
    const auto picture = codecs::DecodeMemory(WriteTiff(page, std::string(c.name) + ".tif"), {});
    ASSERT_TRUE(picture) << picture.reason();
    // Pixel (2, 1) lies past the first row and column, so row stride and packing count too: at 4
    // bits it starts in the row's second byte.
    EXPECT_EQ(At(picture.value(), 2, 1), c.expected);
}

// Straight alpha works out as 255·128/255 + 128·127/255 ≈ 192 in red. The cases without alpha are
// plain scaling: 4-bit 5 is 5·17 = 85, and 55 where 0 is white is 255 − 55 = 200. In 16 bits,
// 32896 is 128·257.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TiffAlpha,
    testing::Values(
        // 255 at alpha 128 over (128, 255, 255): (192, 255, 255) straight; premultiplied,
        // 128 is already 255·128/255 and comes to the same.
        AlphaCase{"grey_straight",
                  PHOTOMETRIC_MINISBLACK,
                  2,
                  EXTRASAMPLE_UNASSALPHA,
                  8,
                  {255, 128},
                  gdi::Rgb(192, 255, 255)},
        AlphaCase{"grey_premultiplied",
                  PHOTOMETRIC_MINISBLACK,
                  2,
                  EXTRASAMPLE_ASSOCALPHA,
                  8,
                  {128, 128},
                  gdi::Rgb(192, 255, 255)},
        AlphaCase{"rgb_straight",
                  PHOTOMETRIC_RGB,
                  4,
                  EXTRASAMPLE_UNASSALPHA,
                  8,
                  {255, 255, 255, 128},
                  gdi::Rgb(192, 255, 255)},
        AlphaCase{"rgb_premultiplied",
                  PHOTOMETRIC_RGB,
                  4,
                  EXTRASAMPLE_ASSOCALPHA,
                  8,
                  {128, 128, 128, 128},
                  gdi::Rgb(192, 255, 255)},
        AlphaCase{"grey16_straight",
                  PHOTOMETRIC_MINISBLACK,
                  2,
                  EXTRASAMPLE_UNASSALPHA,
                  16,
                  {65535, 32896},
                  gdi::Rgb(192, 255, 255)},
        AlphaCase{"rgb16_straight",
                  PHOTOMETRIC_RGB,
                  4,
                  EXTRASAMPLE_UNASSALPHA,
                  16,
                  {0, 65535, 0, 65535},
                  gdi::Rgb(0, 255, 0)},
        // Inks: (0, 0, 255, 128) leaves half the light in red and green; 16-bit inks are
        // scaled first (32896 is 128).
        AlphaCase{"cmyk", PHOTOMETRIC_SEPARATED, 4, 0, 8, {0, 0, 255, 128}, gdi::Rgb(127, 127, 0)},
        AlphaCase{
            "cmyk16", PHOTOMETRIC_SEPARATED, 4, 0, 16, {0, 32896, 65535, 0}, gdi::Rgb(255, 127, 0)},
        AlphaCase{"cmyk_straight",
                  PHOTOMETRIC_SEPARATED,
                  5,
                  EXTRASAMPLE_UNASSALPHA,
                  8,
                  {0, 0, 0, 0, 128},
                  gdi::Rgb(192, 255, 255)},
        AlphaCase{"min_is_white", PHOTOMETRIC_MINISWHITE, 1, 0, 8, {55}, gdi::Rgb(200, 200, 200)},
        AlphaCase{"grey4", PHOTOMETRIC_MINISBLACK, 1, 0, 4, {5}, gdi::Rgb(85, 85, 85)},
        AlphaCase{"bilevel", PHOTOMETRIC_MINISBLACK, 1, 0, 1, {1}, gdi::Rgb(255, 255, 255)}),
    [](const testing::TestParamInfo<AlphaCase>& test) { return std::string(test.param.name); });

// Pages of `side` × `side` in one colour each, those marked reduced as thumbnails are.
struct Thumbnailed {
    std::uint32_t side;
    std::uint8_t red;
    // Written as the FILETYPE_REDUCEDIMAGE flag, the mark by which a thumbnail is told from a full
    // page.
    bool reduced;
};
Bytes WritePages(const std::vector<Thumbnailed>& pages, const std::string& name) {
    const auto path = PathFor(name);
    {
        std::unique_ptr<TIFF, TiffClose> tiff(TIFFOpen(path.c_str(), "w"));
        EXPECT_TRUE(tiff);
        if (!tiff)
            return {};
        TIFF* t = tiff.get();
        for (const Thumbnailed& page : pages) {
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, page.reduced ? FILETYPE_REDUCEDIMAGE : 0);
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, page.side);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, page.side);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, page.side);
            // Green and blue stay 0; only every third byte, the red one, is filled in below.
            std::vector<std::uint8_t> row(page.side * 3, 0);
            for (std::uint32_t x = 0; x < page.side; ++x)
                row[x * 3] = page.red;
            for (std::uint32_t y = 0; y < page.side; ++y)
                EXPECT_EQ(TIFFWriteScanline(t, row.data(), y, 0), 1);
            // Finishes this page and starts an empty one, which is why every tag is set again on
            // each turn of the loop.
            EXPECT_TRUE(TIFFWriteDirectory(t));
        }
    }
    return ReadAll(path);
}

// A thumbnail first is passed over for the picture it stands for; a file of thumbnails
// only, as a camera's raw file is to libtiff, is refused, not converted at a thumbnail's
// size.
TEST(TiffPages, AThumbnailIsNotThePicture) {
    // Each page has its own side and its own red, so width and colour together tell which one was
    // decoded.
    const auto picture = codecs::DecodeMemory(
        WritePages({{4, 10, true}, {16, 200, false}, {8, 90, false}}, "t.tif"), {});
    ASSERT_TRUE(picture) << picture.reason();
    EXPECT_EQ(picture->width, 16);
    EXPECT_EQ(At(picture.value(), 0, 0), gdi::Rgb(200, 0, 0));
    const auto only = codecs::DecodeMemory(WritePages({{4, 10, true}}, "raw.tif"), {});
    ASSERT_FALSE(only);
    EXPECT_EQ(only.code(), core::Failure::Unsupported) << only.reason();
}

// Orientation 0 and 9 do not exist; the page is read as stored, as JPEG's EXIF is.
TEST(TiffOrientation, OutOfRangeValuesAreReadAsTopLeft) {
    for (const std::uint16_t orientation : {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{6},
                                            std::uint16_t{9}, std::uint16_t{300}}) {
        SCOPED_TRACE(orientation);
        Page page;
        page.width = 4;
        page.height = 2;
        // Red grows by 60 a column and the rows are alike, so one bright corner pixel is enough to
        // show a turn.
        page.sample = [](std::uint32_t x, std::uint32_t, int s) { return s == 0 ? x * 60 : 0; };
        // A valid value is written first so that the file holds an entry to patch.
        page.orientation = 1;
        Bytes file = WriteTiff(page, "oriented.tif");
        // libtiff refuses to write a value out of range; it is patched into the entry.
        const std::uint8_t tag[] = {0x12, 0x01, 3, 0, 1, 0, 0, 0};  // 274, SHORT, 1 value
        // The pattern is the little-endian start of the entry, so this relies on libtiff writing
        // in that order, as it does by default on a little-endian machine.
        const auto at = std::search(file.begin(), file.end(), std::begin(tag), std::end(tag));
        ASSERT_NE(at, file.end());
        // The value follows the 8 bytes of tag, type and count. Both its bytes are needed: 300 is
        // 0x2C, 0x01, and its low byte alone would be 44.
        at[8] = std::uint8_t(orientation);
        at[9] = std::uint8_t(orientation >> 8);

        const auto picture = codecs::DecodeMemory(file, {});
        ASSERT_TRUE(picture) << picture.reason();
        // Of the values tried only 6 changes the picture: a clockwise quarter turn of the 4 × 2
        // page gives 2 × 4 and takes stored (3, 0) to (1, 3).
        const bool turned = orientation == 6;
        EXPECT_EQ(picture->width, turned ? 2 : 4);
        // Stored row 0 runs red 0, 60, 120, 180 from the left.
        EXPECT_EQ(At(picture.value(), turned ? 1 : 3, turned ? 3 : 0), gdi::Rgb(180, 0, 0));
    }
}

// A page in a single strip is read a row at a time: its decoded strip alone would be
// larger than any one allocation libtiff is allowed.
TEST(TiffStrips, SixtyMegapixelsOfSixteenBitRgbaInOneStripDecode) {
    Page page;
    // 7746 × 7746 is 60,000,516 pixels, and at 8 bytes each the one strip decodes to 480,004,128
    // bytes.
    page.width = 7746;
    page.height = 7746;
    page.bits = 16;
    page.samples = 4;
    page.extra = EXTRASAMPLE_UNASSALPHA;
    page.rows_per_strip = page.height;
    // The samples hardly vary, so deflate keeps the file far smaller than its decoded strip.
    page.compression = COMPRESSION_ADOBE_DEFLATE;
    // Opaque black down to row 6999 and red from row 7000 on. The last pixel therefore comes out
    // red only if reading gets through the whole strip in order.
    page.sample = [](std::uint32_t, std::uint32_t y, int s) {
        return s == 3 ? 65535u : (s == 0 && y >= 7000 ? 65535u : 0u);
    };
    const auto picture = codecs::DecodeMemory(WriteTiff(page, "one-strip.tif"), {});
    ASSERT_TRUE(picture) << picture.reason();
    EXPECT_EQ(picture->width, 7746);
    EXPECT_EQ(At(picture.value(), 100, 100), gdi::Rgb(0, 0, 0));
    EXPECT_EQ(At(picture.value(), 7745, 7745), gdi::Rgb(255, 0, 0));
}

struct ScanCase {
    const char* name;
    int scans;
    // `across` is tiles in a row and `tiles` their total. Each is 16 pixels wide, so 625 across
    // with 390,625 in all makes 10,000 × 10,000 pixels.
    std::uint32_t across, tiles;
    bool decodes;
};

class TiffJpegTiles : public testing::TestWithParam<ScanCase> {};

// Each tile's scans are decoded again for every tile that points at them.
TEST_P(TiffJpegTiles, AreRefusedWhenTheirScansTogetherCostTooMuch) {
    // The work grows with tiles times scans: 390,625 · 99 is about 38.7 million and is refused,
    // while 256 · 99 = 25,344 and 390,625 · 1 both pass. Neither the tile count nor the scan count
    // alone decides.
    const ScanCase& c = GetParam();
    const auto picture =
        codecs::DecodeMemory(samples::TiffTilesSharingOneStream(
                                 samples::GreyJpegOfScans(16, c.scans), c.across, c.tiles),
                             {});
    if (c.decodes) {
        ASSERT_TRUE(picture) << picture.reason();
        EXPECT_EQ(picture->width, int(c.across * 16));
        // JPEG is lossy, so the grey level may be off by up to 2.
        EXPECT_NEAR(gdi::RedOf(At(picture.value(), 5, 5)), 90, 2);
    } else {
        ASSERT_FALSE(picture);
        EXPECT_EQ(picture.code(), core::Failure::TooComplex) << picture.reason();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test; the limit named after it stays free to change.
        EXPECT_EQ(picture.reason().rfind("В TIFF слишком много проходов JPEG: больше ", 0), 0u)
            << picture.reason();
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TiffJpegTiles,
                         testing::Values(
                             // 100 megapixels of tiles sharing a 99-scan stream.
                             ScanCase{"shared_progressive", 99, 625, 390625, false},
                             ScanCase{"few_progressive_tiles", 99, 16, 256, true},
                             // Baseline tiles of the same count cost one scan each.
                             ScanCase{"shared_baseline", 1, 625, 390625, true}),
                         [](const testing::TestParamInfo<ScanCase>& test) {
                             // GoogleTest builds the test's name from this, so case names must be
                             // unique and keep to letters, digits and underscores.
                             return std::string(test.param.name);
                         });

}  // namespace
