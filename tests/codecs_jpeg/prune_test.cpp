#include <gtest/gtest.h>

#include "jpeg_fixtures.h"
#include "platform/codecs/jpeg_markers.h"
#include "platform/codecs/jpeg_prune.h"

namespace {

using codecs::jpeg::Way;
using jpeg_fixtures::Recipe;

// Component 0 refined in steps, the chroma in one go, DC scans one component each.
const char kHandScript[] =
    "0: 0-0, 0, 1; 1: 0-0, 0, 0; 2: 0-0, 0, 0; 0: 1-9, 0, 2; 2: 1-63, 0, 0;"
    "0: 10-63, 0, 2; 1: 1-63, 0, 0; 0: 0-0, 1, 0; 0: 1-63, 2, 1; 0: 1-63, 1, 0;";
// The chroma's AC coefficients never reach their last bit: the whole decode smooths them.
const char kChromaUnrefined[] = "0,1,2: 0-0, 0, 0; 0: 1-63, 0, 0; 1: 1-63, 0, 1; 2: 1-63, 0, 1;";
// The DC never reaches its last bit, or the chroma has no AC scans at all: the whole decode
// smooths blocks (a DC too), which a decode without the AC scans would not.
const char kDcUnrefined[] = "0,1,2: 0-0, 0, 1; 0: 1-63, 0, 2; 1: 1-63, 0, 2; 2: 1-63, 0, 2;";
const char kChromaWithoutAc[] = "0,1,2: 0-0, 0, 0; 0: 1-63, 0, 0;";

struct PruneCase {
    Recipe recipe;
    Way want;  // Pruned, or Whole where dropping scans would change pixels
};

const PruneCase kCases[] = {
    {{"p444", 203, 157, "-quality 90 -sample 1x1 -progressive", ""}, Way::Pruned},
    {{"p422", 203, 157, "-quality 90 -sample 2x1 -progressive", ""}, Way::Pruned},
    {{"p420", 203, 157, "-quality 90 -sample 2x2 -progressive", ""}, Way::Pruned},
    {{"p440", 150, 97, "-sample 1x2 -progressive", ""}, Way::Pruned},
    {{"p411", 301, 64, "-sample 4x1 -progressive", ""}, Way::Pruned},
    {{"p420_jpegtran", 517, 389, "-quality 85 -sample 2x2", "-progressive"}, Way::Pruned},
    {{"p420_restarts", 203, 157, "-sample 2x2", "-progressive -restart 1"}, Way::Pruned},
    {{"p444_hand", 203, 157, "-sample 1x1 -scans {scans}", "", false, kHandScript}, Way::Pruned},
    {{"p420_hand", 203, 157, "-sample 2x2 -scans {scans}", "", false, kHandScript}, Way::Pruned},
    {{"pgrey", 203, 157, "-grayscale -progressive", ""}, Way::Pruned},
    {{"pcmyk", 203, 157, "", "-progressive", true}, Way::Pruned},
    {{"p444_chroma_unrefined", 203, 157, "-sample 1x1 -scans {scans}", "", false, kChromaUnrefined},
     Way::Whole},
    {{"p420_chroma_unrefined", 203, 157, "-sample 2x2 -scans {scans}", "", false, kChromaUnrefined},
     Way::Whole},
    {{"p444_dc_unrefined", 203, 157, "-sample 1x1 -scans {scans}", "", false, kDcUnrefined},
     Way::Whole},
    {{"p444_chroma_without_ac", 203, 157, "-sample 1x1 -scans {scans}", "", false,
      kChromaWithoutAc},
     Way::Whole},
    {{"baseline", 203, 157, "-sample 2x2", ""}, Way::Whole},
};

void PrintTo(const PruneCase& c, std::ostream* out) {
    *out << c.recipe.name;
}

class PrunedDecode : public testing::TestWithParam<PruneCase> {};

// At 1/8 the decode without the scans it does not read gives the whole decode's pixels.
TEST_P(PrunedDecode, EqualsTheWholeDecodeAtOneEighth) {
    const PruneCase& c = GetParam();
    const auto bytes = jpeg_fixtures::Make(c.recipe);
    ASSERT_FALSE(bytes.empty()) << "could not make " << c.recipe.name;
    const jpeg_fixtures::Pair pair = jpeg_fixtures::DecodeBothWays(bytes, 1, {});
    ASSERT_TRUE(pair.whole.ok()) << pair.whole.reason();
    ASSERT_TRUE(pair.fast.ok()) << pair.fast.reason();
    EXPECT_EQ(pair.used, c.want);
    EXPECT_EQ(pair.fast->pixels.width(), (c.recipe.width + 7) / 8);
    EXPECT_EQ(jpeg_fixtures::Difference(pair.fast.value(), pair.whole.value()), "");
}

INSTANTIATE_TEST_SUITE_P(Scripts, PrunedDecode, testing::ValuesIn(kCases),
                         [](const auto& test) { return test.param.recipe.name; });

// What goes: only AC scans, only of components whose AC the scale does not read, and the
// stream left is a smaller JPEG with the same segments otherwise.
TEST(PrunedForEighth, DropsOnlyTheAcScansOfDcOnlyComponents) {
    const auto bytes = jpeg_fixtures::Make({"p420_count", 203, 157, "-sample 2x2 -progressive"});
    ASSERT_FALSE(bytes.empty());
    const auto layout = codecs::jpeg::Walk(bytes, 500);
    ASSERT_TRUE(layout);
    EXPECT_FALSE(codecs::jpeg::EighthReadsAc(*layout, 0));
    EXPECT_TRUE(codecs::jpeg::EighthReadsAc(*layout, 1));
    EXPECT_TRUE(codecs::jpeg::EighthReadsAc(*layout, 2));
    const auto pruned = codecs::jpeg::PrunedForEighth(bytes, *layout);
    ASSERT_TRUE(pruned);
    const auto after = codecs::jpeg::Walk(*pruned, 500);
    ASSERT_TRUE(after);
    int luma_ac = 0, others = 0;
    for (const auto& scan : layout->scans)
        (scan.ss > 0 && scan.components == std::vector<int>{0} ? luma_ac : others) += 1;
    EXPECT_GT(luma_ac, 0);
    EXPECT_EQ(int(after->scans.size()), others);
    for (const auto& scan : after->scans)
        EXPECT_FALSE(scan.ss > 0 && scan.components == std::vector<int>{0});
    EXPECT_LT(pruned->size(), bytes.size());
}

// A file cut short keeps all its scans: only the whole decode can tell it is damaged.
TEST(PrunedForEighth, LeavesFilesWithoutTheirEndAlone) {
    auto bytes = jpeg_fixtures::Make({"p_cut", 203, 157, "-sample 2x2 -progressive"});
    ASSERT_FALSE(bytes.empty());
    bytes.resize(bytes.size() * 2 / 3);
    const auto layout = codecs::jpeg::Walk(bytes, 500);
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->has_end);
    EXPECT_FALSE(codecs::jpeg::PrunedForEighth(bytes, *layout));
    codecs::DecodeOptions eighth;
    eighth.min_width = eighth.min_height = 1;
    EXPECT_FALSE(codecs::DecodeMemory(bytes, eighth).ok());
}

}  // namespace
