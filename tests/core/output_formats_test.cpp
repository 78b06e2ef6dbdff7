#include "core/output_formats.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace core {
namespace {

std::string Changed(std::string_view text, bool upper) {
    std::string changed(text);
    for (char& c : changed) {
        if (upper && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return changed;
}

// The endings name the files the program writes and are matched against what the user
// types; JPG is chosen at start.
TEST(OutputFormats, AreDistinctUpperCaseEndingsAndJpgIsChosenAtStart) {
    std::set<std::string_view> endings;
    for (const OutputFormat& row : OutputFormats) {
        SCOPED_TRACE(row.ending);
        ASSERT_EQ(row.ending.size(), 4u);
        EXPECT_EQ(row.ending[0], '.');
        for (char c : row.ending.substr(1))
            EXPECT_TRUE(c >= 'A' && c <= 'Z');
        EXPECT_TRUE(endings.insert(row.ending).second);
    }
    EXPECT_EQ(OutputFormats[kStartFormatIndex].ending, ".JPG");
    EXPECT_EQ(endings, (std::set<std::string_view>{".BMP", ".GIF", ".JPG", ".PNG", ".TIF"}));
}

// Each format is found again from its ending (as FileExt and a written name hold it), its
// command-line names and its encoder, in any case, and each names one picture type.
TEST(OutputFormats, EveryFormatRoundTripsThroughItsEndingNamesAndType) {
    std::set<PictureFormat> formats;
    std::set<std::string_view> types;
    for (const OutputFormat& row : OutputFormats) {
        SCOPED_TRACE(row.ending);
        EXPECT_EQ(&RowOf(row.format), &row);
        EXPECT_EQ(FormatOfEnding(row.ending), &row);
        EXPECT_EQ(FormatOfEnding(Changed(row.ending, false)), &row);
        EXPECT_EQ(row.name, Changed(row.ending.substr(1), false));
        EXPECT_EQ(FormatOfName(row.name), &row);
        EXPECT_EQ(FormatOfName(Changed(row.name, true)), &row);
        if (!row.long_name.empty()) {
            EXPECT_EQ(FormatOfName(row.long_name), &row);
            EXPECT_EQ(FormatOfName(Changed(row.long_name, true)), &row);
        }
        EXPECT_TRUE(row.mime_type.starts_with("image/"));
        EXPECT_TRUE(formats.insert(row.format).second);
        EXPECT_TRUE(types.insert(row.mime_type).second);
    }
    // Every format an encoder writes has its row.
    for (int f = 0; f < kFormatCount; ++f)
        EXPECT_EQ(RowOf(PictureFormat(f)).format, PictureFormat(f)) << f;
    EXPECT_EQ(FormatOfName("jpeg"), FormatOfEnding(".jpg"));
    EXPECT_EQ(FormatOfName("TIFF"), FormatOfEnding(".tif"));
}

TEST(OutputFormats, WhatNamesNoOutputFormatFindsNoRow) {
    for (std::string_view ending : {"", ".", "JPG", ".JPEG", ".jpg ", ".TIFF", ".webp", ".jp"})
        EXPECT_EQ(FormatOfEnding(ending), nullptr) << ending;
    for (std::string_view name : {"", ".jpg", "jpe", "jpgg", "webp", "image/png", "bmp "})
        EXPECT_EQ(FormatOfName(name), nullptr) << name;
}

}  // namespace
}  // namespace core
