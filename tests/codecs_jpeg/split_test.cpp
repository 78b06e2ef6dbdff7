#include <gtest/gtest.h>

#include <algorithm>

#include "jpeg_fixtures.h"
#include "platform/codecs/jpeg_markers.h"
#include "platform/codecs/jpeg_split.h"
#include "platform/kernel/worker_pool.h"
#include "tests/support/sample_files.h"

namespace {

using codecs::jpeg::Way;
using fixtures::Bytes;

// A photo-like picture encoded by `command` ({in}: a PPM, {out}: the JPEG), then given an
// EXIF orientation when `orientation` is not 0.
struct SplitFile {
    std::string name;
    int width;
    int height;
    std::string command;
    int orientation = 0;
    int flat_bottom = 0;
    // Data of one MCU repeated over and over: a guess can keep in step with it a whole
    // number of MCUs off, and the decode before then carries on through the chunk.
    bool periodic = false;
};

Bytes Make(const SplitFile& f) {
    const auto ppm = fixtures::PathFor(f.name + ".ppm");
    const auto out = fixtures::PathFor(f.name + ".jpg");
    if (!fixtures::Save(jpeg_fixtures::Photo(f.width, f.height, f.flat_bottom), ppm, "ppm") ||
        !fixtures::Shell(f.command, ppm, out))
        return {};
    Bytes bytes = fixtures::ReadAll(out);
    return f.orientation ? samples::JpegWithOrientation(std::move(bytes), f.orientation) : bytes;
}

const SplitFile kFiles[] = {
    {"s444", 517, 389, "cjpeg -quality 90 -sample 1x1 -outfile {out} {in}"},
    {"s422", 517, 389, "cjpeg -quality 90 -sample 2x1 -outfile {out} {in}"},
    {"s420", 517, 389, "cjpeg -quality 90 -sample 2x2 -outfile {out} {in}"},
    {"s440", 517, 389, "cjpeg -quality 90 -sample 1x2 -outfile {out} {in}"},
    {"s411", 517, 389, "cjpeg -quality 90 -sample 4x1 -outfile {out} {in}"},
    {"grey", 517, 389, "cjpeg -quality 90 -grayscale -outfile {out} {in}"},
    {"cmyk", 517, 389, "convert {in} -colorspace CMYK -quality 90 {out}"},
    {"odd_sizes", 333, 1001, "cjpeg -quality 75 -sample 2x2 -outfile {out} {in}"},
    {"one_mcu_wide", 13, 2999, "cjpeg -quality 95 -sample 2x2 -outfile {out} {in}"},
    // Eight rows of MCUs: at full size the second band's stream begins at the first row,
    // which its worker may ask for before any guess is done.
    {"eight_mcu_rows", 517, 120, "cjpeg -quality 90 -sample 2x2 -outfile {out} {in}"},
    {"optimised", 517, 389, "cjpeg -optimize -quality 90 -sample 2x2 -outfile {out} {in}"},
    // Long codes, past the decoder's lookup, with every coefficient size in use.
    {"huge_tables", 517, 389, "cjpeg -optimize -quality 100 -sample 1x1 -outfile {out} {in}"},
    // A picture nearly all one colour: tables of a few codes each.
    {"tiny_tables", 640, 480, "cjpeg -optimize -quality 50 -outfile {out} {in}", 0, 470, true},
    {"imagemagick", 517, 389, "convert {in} -quality 85 {out}"},
    {"gimp_like", 517, 389,
     "cjpeg -optimize -quality 90 -sample 1x1 -smooth 0 -outfile {out} {in}"},
    {"camera_like", 640, 480, "cjpeg -quality 95 -sample 2x1 -outfile {out} {in}", 6},
};

// Two workers take the first band from the file and find the MCUs up to the second; more
// split the scan into chunks.
struct SplitCase {
    SplitFile file;
    int scale;
    int workers;
};

std::vector<SplitCase> AllScales() {
    std::vector<SplitCase> cases;
    for (const SplitFile& file : kFiles)
        for (int scale : {1, 2, 4, 8})
            for (int workers : {2, 4})
                cases.push_back({file, scale, workers});
    return cases;
}

void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.file.name << " at 1/" << c.scale << " on " << c.workers << " workers";
}

// The scan's data: where it begins and how long it is.
std::pair<std::size_t, std::size_t> ScanData(const Bytes& bytes) {
    const auto layout = codecs::jpeg::Walk(bytes, 500);
    if (!layout || layout->scans.size() != 1)
        return {0, 0};
    return {layout->scans[0].data_begin, layout->scans[0].end - layout->scans[0].data_begin};
}

// Chunk starts `count` to the scan, evenly, for files too small for the chunks the decoder
// would choose.
std::vector<std::size_t> EvenStarts(const Bytes& bytes, int count) {
    const std::size_t size = ScanData(bytes).second;
    std::vector<std::size_t> starts;
    for (int k = 0; k < count; ++k)
        starts.push_back(size * std::size_t(k) / std::size_t(count));
    return starts;
}

class SplitDecode : public testing::TestWithParam<SplitCase> {};

// Every sampling, size and kind of table, from several encoders, at every scale: the bands
// found by the split are the serial decode, pixel for pixel.
TEST_P(SplitDecode, EqualsTheSerialDecode) {
    const SplitCase& c = GetParam();
    const Bytes bytes = Make(c.file);
    ASSERT_FALSE(bytes.empty()) << "could not make " << c.file.name;
    const kernel::ScopedWorkerCount workers(c.workers);
    codecs::jpeg::SplitTrace trace;
    // Small files only split into chunks of the test's choosing; others into four a worker.
    if (ScanData(bytes).second < 16 * 4096)
        trace.starts = EvenStarts(bytes, 4);
    const std::size_t chunks = trace.starts.empty() ? 16 : 4;
    codecs::jpeg::Ways ways;
    ways.split_min_pixels = 0;
    ways.split_trace = &trace;
    const int min =
        c.scale == 1 ? 0 : (std::min(c.file.width, c.file.height) + c.scale - 1) / c.scale;
    const jpeg_fixtures::Pair pair = jpeg_fixtures::DecodeBothWays(bytes, min, ways);
    ASSERT_TRUE(pair.whole.ok()) << pair.whole.reason();
    ASSERT_TRUE(pair.fast.ok()) << pair.fast.reason();
    EXPECT_EQ(jpeg_fixtures::Difference(pair.fast.value(), pair.whole.value()), "");
    EXPECT_EQ(pair.used, Way::Split);
    if (c.workers == 2)
        return;  // no chunks, no guesses to meet
    ASSERT_EQ(trace.sync_bits.size(), chunks - 1);
    if (!c.file.periodic) {
        for (std::int64_t bits : trace.sync_bits) {
            EXPECT_GE(bits, 0) << "a chunk was never met";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SplitDecode, testing::ValuesIn(AllScales()), [](const auto& test) {
    return test.param.file.name + "_at_1_" + std::to_string(test.param.scale) + "_on_" +
           std::to_string(test.param.workers);
});

// A chunk of one byte: the guess from its start cannot fall into step inside it, so the
// decode before it carries on through it serially to the next chunk; the pixels are the
// same.
TEST(SplitDecode, AChunkNeverMetIsDecodedSerially) {
    const Bytes bytes = Make(kFiles[2]);
    ASSERT_FALSE(bytes.empty());
    const std::size_t size = ScanData(bytes).second;
    const kernel::ScopedWorkerCount workers(4);
    int carried_on = 0;
    for (std::size_t at = size / 3; at < size / 3 + 64; at += 7) {
        codecs::jpeg::SplitTrace trace;
        trace.starts = {0, at, at + 1, size * 2 / 3};
        codecs::jpeg::Ways ways;
        ways.split_min_pixels = 0;
        ways.split_trace = &trace;
        const jpeg_fixtures::Pair pair = jpeg_fixtures::DecodeBothWays(bytes, 0, ways);
        ASSERT_TRUE(pair.fast.ok()) << pair.fast.reason();
        EXPECT_EQ(pair.used, Way::Split);
        EXPECT_EQ(jpeg_fixtures::Difference(pair.fast.value(), pair.whole.value()), "")
            << "chunk at " << at;
        if (trace.continued > 0) {
            ++carried_on;
            EXPECT_EQ(trace.sync_bits[0], -1);
            EXPECT_GE(trace.sync_bits[1], 0);
        }
    }
    EXPECT_GT(carried_on, 0);
}

// Damage the split would hide or trip over: each file decodes (or is refused) exactly as
// the serial decoder has it.
TEST(SplitDecode, IrregularFilesGoTheSerialWay) {
    struct Case {
        const char* name;
        void (*damage)(Bytes&, std::size_t data_begin, std::size_t size);
    };
    const Case cases[] = {
        {"data overwritten in a middle chunk",
         [](Bytes& b, std::size_t begin, std::size_t size) {
             std::fill_n(b.begin() + std::ptrdiff_t(begin + size / 2), 40, std::uint8_t(0x5A));
         }},
        {"a bad code in the first MCU",
         [](Bytes& b, std::size_t begin, std::size_t) {
             for (std::size_t i = begin; i < begin + 8; i += 2) {
                 b[i] = 0xFF;
                 b[i + 1] = 0;
             }
         }},
        {"a bad code in the first chunk",
         [](Bytes& b, std::size_t begin, std::size_t) {
             std::fill_n(b.begin() + std::ptrdiff_t(begin + 100), 4, std::uint8_t(0xFE));
         }},
        {"an FF not followed by a stuffed zero",
         [](Bytes& b, std::size_t begin, std::size_t size) {
             b[begin + size / 3] = 0xFF;
             b[begin + size / 3 + 1] = 0x12;
         }},
        {"a restart marker where there are none",
         [](Bytes& b, std::size_t begin, std::size_t size) {
             b[begin + size / 3] = 0xFF;
             b[begin + size / 3 + 1] = 0xD0;
         }},
        // Stuffed FF bytes all through: every bit starts a code no table holds.
        {"half the data bad codes",
         [](Bytes& b, std::size_t begin, std::size_t size) {
             for (std::size_t i = begin + size / 4; i + 1 < begin + size * 3 / 4; i += 2) {
                 b[i] = 0xFF;
                 b[i + 1] = 0;
             }
         }},
        {"cut short with an end marker appended",
         [](Bytes& b, std::size_t begin, std::size_t size) {
             b.resize(begin + size * 3 / 4);
             b.insert(b.end(), {0xFF, 0xD9});
         }},
        {"bytes after the last MCU",
         [](Bytes& b, std::size_t, std::size_t) {
             b.insert(b.end() - 2, {0x12, 0x34, 0x56, 0x78, 0x9A});
         }},
        {"a taller picture than the data holds",
         [](Bytes& b, std::size_t, std::size_t) {
             const auto layout = codecs::jpeg::Walk(b, 500);
             b[layout->frame_begin + 5] = 2;
         }},
    };
    const Bytes clean = Make(kFiles[2]);
    ASSERT_FALSE(clean.empty());
    const auto [begin, size] = ScanData(clean);
    for (const Case& c : cases)
        for (int worker_count : {2, 4}) {
            const kernel::ScopedWorkerCount workers(worker_count);
            Bytes bytes = clean;
            c.damage(bytes, begin, size);
            for (int min : {0, 20}) {
                codecs::jpeg::SplitTrace trace;
                trace.starts = EvenStarts(clean, 4);
                codecs::jpeg::Ways ways;
                ways.split_min_pixels = 0;
                ways.split_trace = &trace;
                const jpeg_fixtures::Pair pair = jpeg_fixtures::DecodeBothWays(bytes, min, ways);
                EXPECT_EQ(pair.fast.ok(), pair.whole.ok()) << c.name;
                if (!pair.fast.ok() && !pair.whole.ok()) {
                    EXPECT_EQ(pair.fast.reason(), pair.whole.reason()) << c.name;
                } else if (pair.fast.ok() && pair.whole.ok()) {
                    EXPECT_EQ(jpeg_fixtures::Difference(pair.fast.value(), pair.whole.value()), "")
                        << c.name << " on " << worker_count << " workers";
                }
            }
        }
}

// Grey that brightens down the picture and not across it, with tables made for it: its DC
// differences are all small, so the table has no codes for the large DC values that a band
// further down would begin with. The bands begin only where the values can be coded, and
// the pixels are the serial decode's.
TEST(SplitDecode, BandsBeginOnlyWhereTheFirstDcValuesHaveCodes) {
    QImage ramp(640, 1024, QImage::Format_RGB32);
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < ramp.width(); ++x) {
            const int grey = 128 + y * 127 / ramp.height() + (x * 7 + y * 13) % 5;
            ramp.setPixel(x, y, qRgb(grey, grey, grey));
        }
    const auto ppm = fixtures::PathFor("ramp.ppm");
    const auto jpg = fixtures::PathFor("ramp.jpg");
    ASSERT_TRUE(fixtures::Save(ramp, ppm, "ppm"));
    ASSERT_TRUE(
        fixtures::Shell("cjpeg -grayscale -optimize -quality 90 -outfile {out} {in}", ppm, jpg));
    const Bytes bytes = fixtures::ReadAll(jpg);
    codecs::jpeg::SplitTrace trace;
    trace.starts = EvenStarts(bytes, 4);
    codecs::jpeg::Ways ways;
    ways.split_min_pixels = 0;
    ways.split_trace = &trace;
    for (int min : {0, 200}) {
        const kernel::ScopedWorkerCount workers(4);
        const jpeg_fixtures::Pair pair = jpeg_fixtures::DecodeBothWays(bytes, min, ways);
        ASSERT_TRUE(pair.fast.ok()) << pair.fast.reason();
        EXPECT_EQ(jpeg_fixtures::Difference(pair.fast.value(), pair.whole.value()), "");
        EXPECT_EQ(pair.used, Way::Split);
        EXPECT_GE(trace.bands, 2);
        EXPECT_LT(trace.bands, 8) << "every band began where it was meant to";
    }
    // Two workers' second band must begin near its share of the rows, where no row can
    // begin a stream here: the file goes the serial way, after the first band was decoded.
    for (int min : {0, 200}) {
        const kernel::ScopedWorkerCount workers(2);
        const jpeg_fixtures::Pair pair = jpeg_fixtures::DecodeBothWays(bytes, min, ways);
        ASSERT_TRUE(pair.fast.ok()) << pair.fast.reason();
        EXPECT_EQ(jpeg_fixtures::Difference(pair.fast.value(), pair.whole.value()), "");
        EXPECT_EQ(pair.used, Way::Whole);
    }
}

// Pictures below the size where the split pays, files with restart markers and
// progressive files are not split.
TEST(SplitDecode, OnlyLargeBaselineFilesWithoutRestartMarkersSplit) {
    const kernel::ScopedWorkerCount workers(4);
    const Bytes plain = Make(kFiles[2]);
    const jpeg_fixtures::Pair small = jpeg_fixtures::DecodeBothWays(plain, 0, {});
    EXPECT_EQ(small.used, Way::Whole);
    codecs::jpeg::Ways ways;
    ways.split_min_pixels = 0;
    ways.band_min_pixels = 0;
    const Bytes restarts =
        jpeg_fixtures::Make({"split_restarts", 517, 389, "-sample 2x2 -restart 1"});
    EXPECT_EQ(jpeg_fixtures::DecodeBothWays(restarts, 0, ways).used, Way::Bands);
    const Bytes progressive =
        jpeg_fixtures::Make({"split_progressive", 517, 389, "-sample 2x2 -progressive"});
    EXPECT_EQ(jpeg_fixtures::DecodeBothWays(progressive, 0, ways).used, Way::Whole);
}

}  // namespace
