#include "core/tables.h"

#include <gtest/gtest.h>

#include <string_view>

namespace core {
namespace {

struct TargetRow {
    std::string_view caption;
    TargetKind kind;
    Box box;
};

TEST(DropTargets, EveryRowHasItsCaptionKindAndBox) {
    const TargetRow expected[kTargetCount] = {
        {"Максимальные  размеры  следующие...", TargetKind::Custom, {0, 0}},
        {"Размеры не менять, только преобразовать формат рисунка.", TargetKind::KeepSize, {0, 0}},
        {"1280 х 960", TargetKind::FixedBox, {1280, 960}},
        {"1152 х 864", TargetKind::FixedBox, {1152, 864}},
        {"800 х 600", TargetKind::FixedBox, {800, 600}},
        {"600 х 450", TargetKind::FixedBox, {600, 450}},
        {"400 х 300", TargetKind::FixedBox, {400, 300}},
        {"320 х 240", TargetKind::FixedBox, {320, 240}},
        {"240 х 180", TargetKind::FixedBox, {240, 180}},
        {"160 х 120", TargetKind::FixedBox, {160, 120}},
        {"120 х 90", TargetKind::FixedBox, {120, 90}},
        {"80 х 60", TargetKind::FixedBox, {80, 60}},
    };
    for (int i = 0; i < kTargetCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(DropTargets[i].caption, expected[i].caption);
        EXPECT_EQ(DropTargets[i].kind, expected[i].kind);
        if (expected[i].kind == TargetKind::FixedBox) {
            EXPECT_EQ(DropTargets[i].box, expected[i].box);
        }
    }
}

// Written as bytes, so that a Latin x or a single blank in the sources cannot pass.
TEST(DropTargets, CaptionsAreTheExactUtf8Bytes) {
    // "800 х 600": the sign is U+0445, D1 85 in UTF-8.
    EXPECT_EQ(DropTargets[4].caption, "800 \xD1\x85 600");
    EXPECT_EQ(DropTargets[11].caption, "80 \xD1\x85 60");
    // "Максимальные  размеры  следующие...", with two blanks between the words.
    EXPECT_EQ(DropTargets[0].caption,
              "\xD0\x9C\xD0\xB0\xD0\xBA\xD1\x81\xD0\xB8\xD0\xBC\xD0\xB0\xD0\xBB\xD1\x8C\xD0\xBD"
              "\xD1\x8B\xD0\xB5  \xD1\x80\xD0\xB0\xD0\xB7\xD0\xBC\xD0\xB5\xD1\x80\xD1\x8B  "
              "\xD1\x81\xD0\xBB\xD0\xB5\xD0\xB4\xD1\x83\xD1\x8E\xD1\x89\xD0\xB8\xD0\xB5...");
    for (int i = 2; i < kTargetCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(DropTargets[i].caption.find('x'), std::string_view::npos);
        EXPECT_NE(DropTargets[i].caption.find(" \xD1\x85 "), std::string_view::npos);
    }
}

TEST(OutputFormats, AreTheFiveExtensionsWithJpgAtStart) {
    const std::string_view expected[kFormatCount] = {".BMP", ".GIF", ".JPG", ".PNG", ".TIF"};
    for (int i = 0; i < kFormatCount; ++i) {
        EXPECT_EQ(OutputFormats[i], expected[i]) << i;
    }
    EXPECT_EQ(OutputFormats[kStartFormatIndex], ".JPG");
}

}  // namespace
}  // namespace core
