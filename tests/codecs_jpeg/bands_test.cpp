#include <gtest/gtest.h>

#include <algorithm>

#include "jpeg_fixtures.h"
#include "platform/codecs/jpeg_bands.h"
#include "platform/codecs/jpeg_markers.h"
#include "platform/kernel/worker_pool.h"

namespace {

using codecs::jpeg::Way;
using jpeg_fixtures::Recipe;

const Recipe kRecipes[] = {
    {"r444", 203, 157, "-quality 90 -sample 1x1 -restart 1"},
    {"r422", 203, 157, "-quality 90 -sample 2x1 -restart 1"},
    {"r420", 203, 157, "-quality 90 -sample 2x2 -restart 1"},
    {"r440", 203, 157, "-sample 1x2 -restart 1"},
    {"r411", 301, 97, "-sample 4x1 -restart 1"},
    // Intervals that begin mid-row: bands start every third MCU row.
    {"r420_3mcus", 203, 157, "-sample 2x2 -restart 3B"},
    {"r420_2rows", 517, 389, "-sample 2x2 -restart 2"},
    {"r420_jpegtran", 517, 389, "-sample 2x2", "-restart 1"},
    {"rgrey", 203, 157, "-grayscale -restart 1"},
    {"rcmyk", 203, 157, "", "-restart 1", true},
};

struct BandCase {
    Recipe recipe;
    int scale;
};

std::vector<BandCase> AllScales() {
    std::vector<BandCase> cases;
    for (const Recipe& recipe : kRecipes)
        for (int scale : {1, 2, 4, 8})
            cases.push_back({recipe, scale});
    return cases;
}

void PrintTo(const BandCase& c, std::ostream* out) {
    *out << c.recipe.name << " at 1/" << c.scale;
}

class BandDecode : public testing::TestWithParam<BandCase> {};

// Every sampling at every scale: the bands together are the serial decode, pixel for
// pixel, seams included (smooth upsampling at full size reads rows across them).
TEST_P(BandDecode, EqualsTheSerialDecode) {
    const BandCase& c = GetParam();
    const auto bytes = jpeg_fixtures::Make(c.recipe);
    ASSERT_FALSE(bytes.empty()) << "could not make " << c.recipe.name;
    const kernel::ScopedWorkerCount workers(4);
    codecs::jpeg::Ways ways;
    ways.band_min_pixels = 0;
    const int min =
        c.scale == 1 ? 0 : (std::min(c.recipe.width, c.recipe.height) + c.scale - 1) / c.scale;
    const jpeg_fixtures::Pair pair = jpeg_fixtures::DecodeBothWays(bytes, min, ways);
    ASSERT_TRUE(pair.whole.ok()) << pair.whole.reason();
    ASSERT_TRUE(pair.fast.ok()) << pair.fast.reason();
    EXPECT_EQ(pair.used, Way::Bands);
    EXPECT_EQ(pair.fast->pixels.width(), (c.recipe.width + c.scale - 1) / c.scale);
    EXPECT_EQ(jpeg_fixtures::Difference(pair.fast.value(), pair.whole.value()), "");
}

INSTANTIATE_TEST_SUITE_P(Samplings, BandDecode, testing::ValuesIn(AllScales()),
                         [](const auto& test) {
                             return test.param.recipe.name + "_at_1_" +
                                    std::to_string(test.param.scale);
                         });

std::vector<std::uint8_t> RestartFile() {
    return jpeg_fixtures::Make({"damage_base", 203, 157, "-quality 90 -sample 2x2 -restart 1"});
}

// Positions of the restart markers, from the markers themselves.
std::vector<std::size_t> Restarts(const std::vector<std::uint8_t>& bytes) {
    const auto layout = codecs::jpeg::Walk(bytes, 500);
    return layout && layout->scans.size() == 1 ? layout->scans[0].restarts
                                               : std::vector<std::size_t>{};
}

// Damage that the band split would hide or trip over: each file decodes (or is refused)
// exactly as the serial decoder has it, and a damaged one is never taken as a picture.
TEST(BandDecode, IrregularFilesGoTheSerialWay) {
    enum Verdict { kRefused, kAsSerial };
    struct Case {
        const char* name;
        void (*damage)(std::vector<std::uint8_t>&);
        Verdict verdict;
    };
    const Case cases[] = {
        // Huffman data overwritten may still decode: then as the serial decoder has it.
        {"an interval overwritten",
         [](std::vector<std::uint8_t>& b) {
             const auto at = Restarts(b);
             std::fill_n(b.begin() + std::ptrdiff_t(at[4] + 2), 40, std::uint8_t(0x5A));
         },
         kAsSerial},
        {"a restart marker misnumbered",
         [](std::vector<std::uint8_t>& b) { b[Restarts(b)[3] + 1] = 0xD6; }, kRefused},
        {"a restart marker missing",
         [](std::vector<std::uint8_t>& b) {
             const auto at = Restarts(b)[5];
             b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + 2));
         },
         kRefused},
        // libjpeg stops at a marker it does not know; the bands, decoding each interval on
        // its own, would never meet it.
        {"a marker libjpeg does not know before the end marker",
         [](std::vector<std::uint8_t>& b) {
             b.insert(b.end() - 2, {0xFF, 0x12, 0x00, 0x04, 0x00, 0x00});
         },
         kRefused},
        {"cut short with an end marker appended",
         [](std::vector<std::uint8_t>& b) {
             b.resize(Restarts(b)[6]);
             b.insert(b.end(), {0xFF, 0xD9});
         },
         kRefused},
    };
    const auto clean = RestartFile();
    ASSERT_GE(Restarts(clean).size(), 7u);
    const kernel::ScopedWorkerCount workers(4);
    codecs::jpeg::Ways ways;
    ways.band_min_pixels = 0;
    for (const Case& c : cases) {
        auto bytes = clean;
        c.damage(bytes);
        for (int min : {0, 20}) {
            const jpeg_fixtures::Pair pair = jpeg_fixtures::DecodeBothWays(bytes, min, ways);
            EXPECT_EQ(pair.fast.ok(), pair.whole.ok()) << c.name;
            if (c.verdict == kRefused) {
                EXPECT_FALSE(pair.fast.ok()) << c.name << " at min " << min;
            }
            if (!pair.fast.ok() && !pair.whole.ok()) {
                EXPECT_EQ(pair.fast.reason(), pair.whole.reason()) << c.name;
            } else if (pair.fast.ok() && pair.whole.ok()) {
                EXPECT_EQ(jpeg_fixtures::Difference(pair.fast.value(), pair.whole.value()), "")
                    << c.name;
            }
        }
    }
}

// Where the bands may begin: only rows of MCUs where an interval begins.
TEST(PlanBands, CutsOnlyWhereARestartIntervalBegins) {
    // 203 wide in 16-pixel MCUs is 13 a row; intervals of 3 MCUs begin a row every 3 rows.
    const auto bytes = jpeg_fixtures::Make({"plan_3mcus", 203, 157, "-sample 2x2 -restart 3B"});
    const auto layout = codecs::jpeg::Walk(bytes, 500);
    ASSERT_TRUE(layout);
    const auto plan = codecs::jpeg::PlanBands(*layout, 8, true);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->mcu_height, 16);
    int next = 0;
    for (const auto& band : plan->bands) {
        EXPECT_EQ(band.first_row, next);
        EXPECT_EQ(band.first_row % 3, 0);
        EXPECT_EQ(band.stream_first_row % 3, 0);
        EXPECT_LE(band.stream_first_row, std::max(0, band.first_row - 3));
        next = band.first_row + band.rows;
    }
    EXPECT_EQ(next, 10);  // 157 rows are 10 MCU rows
    const auto without_restarts = jpeg_fixtures::Make({"plan_none", 203, 157, "-sample 2x2"});
    const auto plain = codecs::jpeg::Walk(without_restarts, 500);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(codecs::jpeg::PlanBands(*plain, 8, true));
}

}  // namespace
