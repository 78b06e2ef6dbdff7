/*
 * Tests GDI+ images made from GDI bitmaps: creating them from a handle, saving them through an
 * encoder's class id and disposing of them. An image refers to its bitmap by handle and may
 * outlive it, so stale handles are tried both when creating and when saving. The fixture starts
 * GDI+ and gives each test an empty directory, which lets tests prove that a refused save leaves
 * no file behind.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdiplus/gdiplus.h"
#include "started_fixture.h"
#include "tests/support/file_head.h"

namespace {

using namespace gdiplus;
namespace fs = std::filesystem;

gdi::Bitmap Gradient(int width, int height) {
    gdi::Bitmap bitmap = gdi::Bitmap::Create(width, height).value();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.row(y)[x] = gdi::Rgb(x * 255 / width, y * 255 / height, 128);
    return bitmap;
}

// The returned records are copies, but their string and signature pointers still lead into
// storage, so the caller must keep that vector alive and unchanged while using them.
std::vector<ImageCodecInfo> EncoderRecords(std::vector<ImageCodecInfo>& storage) {
    UINT count = 0;
    UINT size = 0;
    EXPECT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
    storage.assign(size / sizeof(ImageCodecInfo) + 1, ImageCodecInfo{});
    EXPECT_EQ(GdipGetImageEncoders(count, size, storage.data()), Ok);
    return {storage.begin(), storage.begin() + count};
}

class GdipImage : public GdiplusStarted {
protected:
    void SetUp() override {
        GdiplusStarted::SetUp();
        // mkdtemp replaces the six X's in place, so it needs a writable string, and pattern holds
        // the real directory name afterwards.
        std::string pattern = (fs::temp_directory_path() / "uzh-gdip-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The files go first, while the base fixture is still set up, so teardown mirrors the
        // order of SetUp.
        fs::remove_all(dir_);
        GdiplusStarted::TearDown();
    }
    fs::path dir_;
};

TEST_F(GdipImage, IsMadeOnlyFromALivingBitmap) {
    // A non-null start value shows that a failed creation sets the output to null and does not
    // merely leave it alone.
    GpBitmap* image = reinterpret_cast<GpBitmap*>(0x1);
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(nullptr, nullptr, &image), InvalidParameter);
    EXPECT_EQ(image, nullptr);

    gdi::HBITMAP stale = nullptr;
    {
        // The inner scope destroys the bitmap while its handle value is kept, which gives a handle
        // that was once valid.
        gdi::Bitmap gone = Gradient(4, 4);
        stale = gone.handle();
    }
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(stale, nullptr, &image), InvalidParameter);
    // The address of an ordinary int is readable memory but no bitmap, so the handle has to be
    // recognised and not just dereferenced.
    int notABitmap = 0;
    EXPECT_EQ(
        GdipCreateBitmapFromHBITMAP(reinterpret_cast<gdi::HBITMAP>(&notABitmap), nullptr, &image),
        InvalidParameter);
    gdi::Bitmap living = Gradient(4, 4);
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(living.handle(), nullptr, nullptr), InvalidParameter);
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(living.handle(), nullptr, &image), Ok);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(GdipDisposeImage(image), Ok);
    EXPECT_EQ(GdipDisposeImage(image), InvalidParameter);  // already gone
    EXPECT_EQ(GdipDisposeImage(nullptr), InvalidParameter);
}

TEST(GdipImageUnstarted, IsNotMadeBeforeStartUp) {
    gdi::Bitmap living = Gradient(4, 4);
    GpBitmap* image = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(living.handle(), nullptr, &image), GdiplusNotInitialized);
    EXPECT_EQ(image, nullptr);
}

TEST_F(GdipImage, EachEncoderWritesItsFormat) {
    std::vector<ImageCodecInfo> storage;
    const std::vector<ImageCodecInfo> records = EncoderRecords(storage);
    ASSERT_EQ(records.size(), 5u);
    gdi::Bitmap bitmap = Gradient(37, 23);
    GpBitmap* image = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(bitmap.handle(), nullptr, &image), Ok);
    // The first name has Cyrillic letters and an upper-case extension, to test that UTF-16 paths
    // reach the file system intact. The order follows the encoder list: BMP, JPEG, GIF, TIFF, PNG.
    const char* const names[] = {"Пик.BMP", "a.jpg", "a.gif", "a.tif", "a.png"};
    const std::string magic[] = {"BM", "\xFF\xD8\xFF", "GIF8", "", "\x89PNG\r\n\x1A\n"};
    for (std::size_t i = 0; i < records.size(); ++i) {
        const fs::path path = dir_ / names[i];
        const std::u16string wide = path.u16string();
        EXPECT_EQ(GdipSaveImageToFile(image, wide.c_str(), &records[i].Clsid, nullptr), Ok);
        const std::string head = test_support::FileHead(path, 8);
        // TIFF may be written in either byte order, so both headers are accepted. The explicit
        // length of 4 keeps the zero byte, at which a C string would stop.
        if (i == 3)
            EXPECT_TRUE(head.starts_with(std::string("II*\0", 4)) ||
                        head.starts_with(std::string("MM\0*", 4)));
        else
            EXPECT_TRUE(head.starts_with(magic[i])) << names[i];
    }
    EXPECT_EQ(GdipDisposeImage(image), Ok);
}

TEST_F(GdipImage, RefusesAnUnknownEncoderAndWritesNothing) {
    gdi::Bitmap bitmap = Gradient(8, 8);
    GpBitmap* image = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(bitmap.handle(), nullptr, &image), Ok);
    const std::u16string wide = (dir_ / "a.png").u16string();
    const CLSID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_EQ(GdipSaveImageToFile(image, wide.c_str(), &unknown, nullptr), UnknownImageFormat);
    EXPECT_EQ(GdipSaveImageToFile(image, wide.c_str(), nullptr, nullptr), InvalidParameter);
    // The directory is still empty, so both calls were refused before a file was created.
    EXPECT_TRUE(fs::is_empty(dir_));
    EXPECT_EQ(GdipDisposeImage(image), Ok);
}

TEST_F(GdipImage, AFailedOrRefusedWriteLeavesNothing) {
    std::vector<ImageCodecInfo> storage;
    const std::vector<ImageCodecInfo> records = EncoderRecords(storage);
    ASSERT_EQ(records.size(), 5u);
    const CLSID png = records[4].Clsid;
    gdi::HBITMAP freed = nullptr;
    GpBitmap* orphan = nullptr;
    {
        gdi::Bitmap bitmap = Gradient(8, 8);
        freed = bitmap.handle();
        // Two images share one bitmap: orphan is kept past the bitmap's end, while image is used
        // and disposed of within the scope.
        ASSERT_EQ(GdipCreateBitmapFromHBITMAP(freed, nullptr, &orphan), Ok);
        GpBitmap* image = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromHBITMAP(freed, nullptr, &image), Ok);
        const std::u16string missingFolder = (dir_ / "none" / "a.png").u16string();
        EXPECT_EQ(GdipSaveImageToFile(image, missingFolder.c_str(), &png, nullptr), Win32Error);
        // Any non-null encoder parameters are refused, and the final check shows that no file is
        // left from this call either.
        const int options = 0;
        const std::u16string name = (dir_ / "a.png").u16string();
        EXPECT_EQ(GdipSaveImageToFile(image, name.c_str(), &png, &options), NotImplemented);
        EXPECT_EQ(GdipSaveImageToFile(image, u"", &png, nullptr), InvalidParameter);
        // A high surrogate without its partner is not valid UTF-16, so the name cannot be
        // converted to a path.
        EXPECT_EQ(GdipSaveImageToFile(image, u"a\xD800.png", &png, nullptr), InvalidParameter);
        EXPECT_EQ(GdipDisposeImage(image), Ok);
    }
    // The bitmap died while its image lived: the image must not read freed pixels.
    const std::u16string name = (dir_ / "b.png").u16string();
    EXPECT_NE(GdipSaveImageToFile(orphan, name.c_str(), &png, nullptr), Ok);
    // Disposal must still succeed after the bitmap is gone, or such an image could never be
    // released.
    EXPECT_EQ(GdipDisposeImage(orphan), Ok);
    EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
