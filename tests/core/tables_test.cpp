#include "core/tables.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string_view>

#include "tests/support/box_caption.h"

namespace core {
namespace {

using test_support::BoxNamedBy;

TEST(DropTargets, EachFixedBoxIsTheOneItsCaptionNames) {
    int fixed = 0;
    for (int i = 0; i < kTargetCount; ++i) {
        const DropTarget& target = DropTargets[std::size_t(i)];
        SCOPED_TRACE(testing::Message() << i << ": " << target.caption);
        const std::optional<Box> named = BoxNamedBy(target.caption);
        if (target.kind == TargetKind::FixedBox) {
            ASSERT_TRUE(named.has_value()) << "a fixed box's caption is \"W х H\"";
            EXPECT_EQ(*named, target.box);
            ++fixed;
        } else {
            EXPECT_FALSE(named.has_value()) << "only a fixed box names a size";
        }
    }
    EXPECT_EQ(fixed, kTargetCount - 2);
}

// The command line's target numbers and the staircase of the window both rest on this
// order: the custom box, the keep-size target, then the boxes from the largest down.
TEST(DropTargets, TheCustomAndKeepSizeTargetsComeFirstThenTheBoxesFromTheLargestDown) {
    EXPECT_EQ(DropTargets[0].kind, TargetKind::Custom);
    EXPECT_EQ(DropTargets[1].kind, TargetKind::KeepSize);
    EXPECT_EQ(DropTargets[4].box, (Box{800, 600}));  // `--target 4`, the one users know
    for (int i = 3; i < kTargetCount; ++i) {
        SCOPED_TRACE(i);
        const Box larger = DropTargets[std::size_t(i - 1)].box;
        const Box box = DropTargets[std::size_t(i)].box;
        EXPECT_GT(box.width, 0);
        EXPECT_GT(box.height, 0);
        EXPECT_LT(box.width, larger.width);
        EXPECT_LT(box.height, larger.height);
    }
}

TEST(DropTargets, EveryCaptionIsDistinctAndTheTwoWordedOnesAreExact) {
    std::set<std::string_view> captions;
    for (const DropTarget& target : DropTargets)
        EXPECT_TRUE(captions.insert(target.caption).second) << target.caption;
    // Written as bytes, with the two blanks between the words that the window shows.
    EXPECT_EQ(DropTargets[0].caption,
              "\xD0\x9C\xD0\xB0\xD0\xBA\xD1\x81\xD0\xB8\xD0\xBC\xD0\xB0\xD0\xBB\xD1\x8C\xD0\xBD"
              "\xD1\x8B\xD0\xB5  \xD1\x80\xD0\xB0\xD0\xB7\xD0\xBC\xD0\xB5\xD1\x80\xD1\x8B  "
              "\xD1\x81\xD0\xBB\xD0\xB5\xD0\xB4\xD1\x83\xD1\x8E\xD1\x89\xD0\xB8\xD0\xB5...");
    EXPECT_EQ(DropTargets[1].caption, "Размеры не менять, только преобразовать формат рисунка.");
}

}  // namespace
}  // namespace core
