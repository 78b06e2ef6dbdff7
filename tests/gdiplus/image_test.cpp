/*
 * Tests the life of a GDI+ image made from a GDI bitmap handle, and the writing of that image to
 * disk. A typical test builds a gradient bitmap, wraps its handle with
 * GdipCreateBitmapFromHBITMAP, hands the image to SaveImageToFile and ends with GdipDisposeImage.
 * The image depends on its bitmap: once the bitmap is destroyed a save is refused, though the
 * image can still be disposed. Tests on the fixture get a temporary folder of their own, while one
 * test leaves out the start-up to check the refusals.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/gdi/bitmap.h"
#include "platform/gdiplus/gdiplus.h"
#include "started_fixture.h"
#include "tests/support/file_head.h"

namespace {

using namespace gdiplus;
namespace fs = std::filesystem;

// Red grows with x and green with y by integer division, so a width of 4 gives reds 0, 63, 127 and
// 191. The caller owns the result, and its scope decides how long the handle stays valid.
gdi::Bitmap Gradient(int width, int height) {
    gdi::Bitmap bitmap = gdi::Bitmap::Create(width, height).value();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.row(y)[x] = gdi::Rgb(x * 255 / width, y * 255 / height, 128);
    return bitmap;
}

class GdipImage : public GdiplusStarted {
protected:
    void SetUp() override {
        GdiplusStarted::SetUp();
        // mkdtemp overwrites the six X's in place, so the template must be a writable string, and
        // dir_ can take it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "uzh-gdip-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        fs::remove_all(dir_);
        GdiplusStarted::TearDown();
    }
    fs::path dir_;
};

TEST_F(GdipImage, IsMadeOnlyFromALivingBitmap) {
    // A junk non-null value, so that the null check below proves the failed call cleared the
    // output itself.
    GpBitmap* image = reinterpret_cast<GpBitmap*>(0x1);
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(nullptr, nullptr, &image), InvalidParameter);
    EXPECT_EQ(image, nullptr);

    gdi::HBITMAP stale = nullptr;
    {
        gdi::Bitmap gone = Gradient(4, 4);
        // Only the handle's value outlives the block; the bitmap behind it is destroyed at the
        // brace.
        stale = gone.handle();
    }
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(stale, nullptr, &image), InvalidParameter);
    // A real, readable address that was never a bitmap handle: being non-null must not be enough
    // to pass.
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

// Plain TEST, not the fixture, so nothing here starts the library.
TEST(GdipImageUnstarted, IsNotMadeBeforeStartUp) {
    gdi::Bitmap living = Gradient(4, 4);
    GpBitmap* image = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(living.handle(), nullptr, &image), GdiplusNotInitialized);
    EXPECT_EQ(image, nullptr);
    const kernel::FileWrite write = SaveImageToFile(nullptr, "a.png", core::PictureFormat::Png,
                                                    kernel::Publish::NeverReplacing());
    // The image is null too, yet the answer is NotReady and not Empty: the start-up check comes
    // before the image check.
    EXPECT_EQ(write.failure, core::Failure::NotReady);
    EXPECT_EQ(write.reason, "библиотека записи рисунков не запущена");
}

TEST_F(GdipImage, EachFormatIsWrittenAsItself) {
    gdi::Bitmap bitmap = Gradient(37, 23);
    GpBitmap* image = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(bitmap.handle(), nullptr, &image), Ok);
    const struct {
        core::PictureFormat format;
        std::string magic;
    } cases[] = {
        {core::PictureFormat::Bmp, "BM"},
        {core::PictureFormat::Jpeg, "\xFF\xD8\xFF"},
        {core::PictureFormat::Gif, "GIF8"},
        {core::PictureFormat::Tiff, ""},
        {core::PictureFormat::Png, "\x89PNG\r\n\x1A\n"},
    };
    for (const auto& c : cases) {
        // The Cyrillic stem also takes a non-ASCII name through the save and back in write.path.
        const fs::path path = dir_ / ("Пик" + std::string(core::RowOf(c.format).ending));
        const kernel::FileWrite write =
            SaveImageToFile(image, path.string(), c.format, kernel::Publish::NeverReplacing());
        ASSERT_TRUE(write.written()) << path << ": " << write.reason;
        EXPECT_EQ(write.path, path.string());
        // Eight bytes cover the longest signature in the table, the PNG one.
        const std::string head = test_support::FileHead(path, 8);
        // TIFF may start in either byte order, so two heads are accepted. The explicit length 4
        // keeps the embedded zero; without it "MM\0*" would shrink to "MM".
        if (c.format == core::PictureFormat::Tiff)
            EXPECT_TRUE(head.starts_with(std::string("II*\0", 4)) ||
                        head.starts_with(std::string("MM\0*", 4)));
        else
            EXPECT_TRUE(head.starts_with(c.magic)) << path;
    }
    EXPECT_EQ(GdipDisposeImage(image), Ok);
}

TEST_F(GdipImage, AFailedOrRefusedWriteLeavesNothing) {
    const auto save = [](GpImage* image, const fs::path& path) {
        return SaveImageToFile(image, path.string(), core::PictureFormat::Png,
                               kernel::Publish::NeverReplacing());
    };
    gdi::HBITMAP freed = nullptr;
    // Declared outside the block so that this image outlives its bitmap; the second image, made
    // from the same handle, is disposed inside.
    GpBitmap* orphan = nullptr;
    {
        gdi::Bitmap bitmap = Gradient(8, 8);
        freed = bitmap.handle();
        ASSERT_EQ(GdipCreateBitmapFromHBITMAP(freed, nullptr, &orphan), Ok);
        GpBitmap* image = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromHBITMAP(freed, nullptr, &image), Ok);
        // The folder "none" is never created, and the save must report that instead of making it.
        const kernel::FileWrite missingFolder = save(image, dir_ / "none" / "a.png");
        EXPECT_EQ(missingFolder.end, kernel::FileWrite::End::Failed);
        EXPECT_EQ(missingFolder.failure, core::Failure::NotFound);
        const kernel::FileWrite unnamed = save(image, "");
        EXPECT_EQ(unnamed.failure, core::Failure::BadName);
        EXPECT_EQ(unnamed.reason, "не указано имя файла");
        EXPECT_EQ(GdipDisposeImage(image), Ok);
        // Disposed, or never made: no image to write.
        EXPECT_EQ(save(image, dir_ / "a.png").reason, "нет рисунка для записи");
        EXPECT_EQ(save(nullptr, dir_ / "a.png").failure, core::Failure::Empty);
    }
    // The bitmap died while its image lived: the image must not read freed pixels.
    const kernel::FileWrite gone = save(orphan, dir_ / "b.png");
    EXPECT_EQ(gone.failure, core::Failure::Empty);
    // The reason differs from the one for a disposed image, although a null image and a dead
    // bitmap share the failure Empty.
    EXPECT_EQ(gone.reason, "рисунка для записи уже нет");
    EXPECT_EQ(GdipDisposeImage(orphan), Ok);
    // Covers all the attempts above at once: neither a target nor a temporary file may remain in
    // the folder.
    EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
