/*
 * Checks the lookup of an image encoder by MIME type against the list GDI+ itself gives, and the
 * narrowing of UTF-16 text. The fixture starts imaging before a lookup and stops it afterwards,
 * while the unstarted case uses a plain TEST so that GDI+ stays down. Class ids are compared as
 * byte strings throughout.
 */
#include <gtest/gtest.h>
#include <locale.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "imaging/save_bitmap_as.h"
#include "platform/gdiplus/gdiplus.h"
#include "tests/support/thread_locale.h"

namespace {

// A string of the raw bytes can be compared, printed by a failed check and kept in a std::set.
std::string Bytes(const gdiplus::CLSID& clsid) {
    return std::string(reinterpret_cast<const char*>(&clsid), sizeof clsid);
}

// The class id that the encoder list gives for a MIME type, read straight from the list.
std::string ListedClassId(const std::u16string& mime) {
    gdiplus::UINT count = 0;
    gdiplus::UINT size = 0;
    EXPECT_EQ(gdiplus::GdipGetImageEncodersSize(&count, &size), gdiplus::Ok);
    // The size is in bytes and covers the strings stored after the array, so it can exceed count
    // elements. Division rounds down, and the extra element covers the remainder.
    std::vector<gdiplus::ImageCodecInfo> block(size / sizeof(gdiplus::ImageCodecInfo) + 1);
    EXPECT_EQ(gdiplus::GdipGetImageEncoders(count, size, block.data()), gdiplus::Ok);
    for (gdiplus::UINT i = 0; i < count; ++i)
        if (block[i].MimeType == mime)
            return Bytes(block[i].Clsid);
    // An empty string cannot equal the bytes of a class id, so a type missing from the list fails
    // the caller's comparison.
    return {};
}

class FindEncoderTest : public ::testing::Test {
protected:
    void SetUp() override { SaveBitmapAs::StartImaging(1); }
    void TearDown() override { SaveBitmapAs::StopImaging(); }
};

TEST_F(FindEncoderTest, FindsEachTypeWhateverItsCase) {
    const struct {
        const char* small;
        const char* capitals;
        std::u16string listed;
    } types[] = {
        {"image/bmp", "IMAGE/BMP", u"image/bmp"}, {"image/jpeg", "Image/JPEG", u"image/jpeg"},
        {"image/gif", "IMAGE/GIF", u"image/gif"}, {"image/tiff", "IMAGE/TIFF", u"image/tiff"},
        {"image/png", "IMAGE/PNG", u"image/png"},
    };
    // Five different ids must come out; a lookup that gave one encoder for several types would
    // leave fewer.
    std::set<std::string> found;
    for (const auto& type : types) {
        gdiplus::CLSID small{};
        gdiplus::CLSID capitals{};
        ASSERT_TRUE(SaveBitmapAs::FindEncoder(type.small, small)) << type.small;
        ASSERT_TRUE(SaveBitmapAs::FindEncoder(type.capitals, capitals)) << type.capitals;
        EXPECT_EQ(Bytes(small), ListedClassId(type.listed)) << type.small;
        EXPECT_EQ(Bytes(capitals), Bytes(small)) << type.capitals;
        found.insert(Bytes(small));
    }
    EXPECT_EQ(found.size(), 5u);
}

TEST_F(FindEncoderTest, AnUnknownTypeLeavesTheClassIdAlone) {
    // No field is zero, so clearing the id on failure would show as well as filling it in.
    const gdiplus::CLSID before{0xAABBCCDD, 0x1122, 0x3344, {1, 2, 3, 4, 5, 6, 7, 8}};
    // A near miss must not match: "image/pn" is a prefix of a listed type and "image/png " has one
    // character too many.
    for (const char* mime : {"image/webp", "image/pn", "image/png ", "", "image/x-тип"}) {
        gdiplus::CLSID clsid = before;
        EXPECT_FALSE(SaveBitmapAs::FindEncoder(mime, clsid)) << mime;
        EXPECT_EQ(Bytes(clsid), Bytes(before)) << mime;
    }
}

TEST(FindEncoderUnstarted, FindsNothingBeforeStartUp) {
    SaveBitmapAs::StartImaging(2);  // an unsupported version: GDI+ stays down
    gdiplus::CLSID clsid{};
    EXPECT_FALSE(SaveBitmapAs::FindEncoder("image/png", clsid));
    SaveBitmapAs::StopImaging();
}

TEST(WideToText, EmptyForNullAndEmpty) {
    EXPECT_EQ(SaveBitmapAs::WideToText(nullptr), "");
    EXPECT_EQ(SaveBitmapAs::WideToText(u""), "");
    EXPECT_EQ(SaveBitmapAs::WideToText(u"image/png"), "image/png");
}

TEST(WideToText, WhatTheLocaleCannotRepresentBecomesZero) {
    {
        test_support::ThreadLocale ascii("C");
        ASSERT_TRUE(ascii.ok());
        EXPECT_EQ(SaveBitmapAs::WideToText(u"тип/png"), "000/png");
        // The emoji is two UTF-16 units but gives a single 0, so a surrogate pair has to be joined
        // before it is converted.
        EXPECT_EQ(SaveBitmapAs::WideToText(u"image/\U0001F600"), "image/0");
    }
    {
        test_support::ThreadLocale utf8("C.UTF-8");
        ASSERT_TRUE(utf8.ok());
        EXPECT_EQ(SaveBitmapAs::WideToText(u"тип/png"), "тип/png");
    }
}

}  // namespace
