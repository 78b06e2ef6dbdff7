/*
 * Checks the GDI+ calls that list image encoders. A caller first asks for the count and the byte
 * size, then passes both back with a block of that size, which receives the records followed by
 * the strings and signature bytes they point to. The tests cover the contents and layout of that
 * block, refusal of mismatched arguments, and the answer before GDI+ is started.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gdiplus/gdiplus.h"
#include "started_fixture.h"

namespace {

using namespace gdiplus;

using EncodersList = GdiplusStarted;

TEST_F(EncodersList, ListsTheFiveEncodersInOrderWithinOneBlock) {
    UINT count = 0;
    UINT size = 0;
    ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
    ASSERT_EQ(count, 5u);
    // The size must exceed that of the records alone, because their strings and signatures share
    // the block.
    ASSERT_GT(size, count * sizeof(ImageCodecInfo));
    // A vector of records gives the block the right alignment. The division rounds down, so the
    // extra element makes sure at least size bytes are available.
    std::vector<ImageCodecInfo> storage(size / sizeof(ImageCodecInfo) + 1);
    auto* block = storage.data();
    ASSERT_EQ(GdipGetImageEncoders(count, size, block), Ok);

    const auto* first = reinterpret_cast<const std::byte*>(block);
    // Accepts only memory behind the record array and before the end of the block; a pointer to
    // static data or into the records fails.
    const auto inBlock = [&](const void* p, std::size_t bytes) {
        const auto* at = static_cast<const std::byte*>(p);
        return at >= first + count * sizeof(ImageCodecInfo) && at + bytes <= first + size;
    };
    const char* const mimeTypes[] = {"image/bmp", "image/jpeg", "image/gif", "image/tiff",
                                     "image/png"};
    const std::string magic[] = {"BM", "\xFF\xD8", "GIF87a", "II*", "\x89PNG"};
    std::set<std::string> classIds;
    for (UINT i = 0; i < count; ++i) {
        const ImageCodecInfo& record = block[i];
        const std::u16string mime(record.MimeType);
        EXPECT_EQ(std::string(mime.begin(), mime.end()), mimeTypes[i]);
        // Characters take two bytes and the terminator must fit as well: "image/bmp" needs (9 + 1)
        // * 2 = 20 bytes.
        EXPECT_TRUE(inBlock(record.MimeType, (mime.size() + 1) * 2));
        EXPECT_TRUE(inBlock(record.CodecName, 2));
        EXPECT_TRUE(inBlock(record.FilenameExtension, 2));
        EXPECT_TRUE(inBlock(record.FormatDescription, 2));
        EXPECT_EQ(record.DllName, nullptr);
        EXPECT_NE(record.Flags & ImageCodecFlagsEncoder, 0u);
        // This one is an ASSERT because the pattern is read below and needs at least one
        // signature.
        ASSERT_GE(record.SigCount, 1u);
        EXPECT_TRUE(inBlock(record.SigPattern, record.SigCount * record.SigSize));
        EXPECT_TRUE(inBlock(record.SigMask, record.SigCount * record.SigSize));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.SigPattern), magic[i].size()),
                  magic[i]);
        // The length is given explicitly since a class id may contain zero bytes, which would end
        // a C string early.
        classIds.insert(std::string(reinterpret_cast<const char*>(&record.Clsid), 16));
    }
    EXPECT_EQ(classIds.size(), 5u);
}

TEST_F(EncodersList, RefusesACountOrSizeOtherThanGiven) {
    UINT count = 0;
    UINT size = 0;
    ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
    std::vector<ImageCodecInfo> storage(size / sizeof(ImageCodecInfo) + 1);
    // Kept to show that the refused calls wrote nothing to the block.
    const std::vector<ImageCodecInfo> untouched = storage;
    EXPECT_EQ(GdipGetImageEncoders(count - 1, size, storage.data()), InvalidParameter);
    EXPECT_EQ(GdipGetImageEncoders(count, size - 1, storage.data()), InvalidParameter);
    EXPECT_EQ(GdipGetImageEncoders(count, size, nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetImageEncodersSize(nullptr, &size), InvalidParameter);
    EXPECT_EQ(
        std::memcmp(storage.data(), untouched.data(), storage.size() * sizeof(ImageCodecInfo)), 0);
}

TEST(EncodersListUnstarted, AnswersNotInitialized) {
    UINT count = 9;
    // Starting from 9 shows whether a failing call overwrites its outputs.
    UINT size = 9;
    EXPECT_EQ(GdipGetImageEncodersSize(&count, &size), GdiplusNotInitialized);
    EXPECT_EQ(count, 9u);
    ImageCodecInfo record{};
    // There is room for one record only although five are announced, so the call must refuse
    // before it writes.
    EXPECT_EQ(GdipGetImageEncoders(5, 1000, &record), GdiplusNotInitialized);
}

}  // namespace
