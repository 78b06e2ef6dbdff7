/*
 * Saves a bitmap handle as a picture in the format that the last four characters of the file name
 * stand for. core::FormatOfEnding maps them to a format, GDI+ wraps the handle in an image, and
 * the name is passed on as UTF-8 once it has been checked. Writing can be done in one call, or
 * split so that the picture is encoded first and named later through the same EncodedFile.
 */
#include <memory>
#include <string_view>

#include "core/output_formats.h"
#include "imaging/save_bitmap_as.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/kernel/utf.h"

namespace SaveBitmapAs {

namespace {

// The last four characters (code points, not bytes) of a UTF-8 name, or the whole name
// when it is shorter.
std::string_view LastFour(std::string_view name) {
    // The result is a view into `name` and must not outlive it. Letter case is kept as it is, so
    // folding it is left to the lookup. A name of fewer than four characters comes back whole, and
    // an empty one empty.
    std::size_t start = name.size();
    for (int characters = 0; characters < 4 && start > 0; ++characters) {
        do
            --start;
        while (start > 0 && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80);
    }
    return name.substr(start);
}

struct ImageDisposer {
    void operator()(gdiplus::GpImage* image) const noexcept { gdiplus::GdipDisposeImage(image); }
};
using ImageOwner = std::unique_ptr<gdiplus::GpImage, ImageDisposer>;

}  // namespace

kernel::FileWrite WriteBitmapFile(gdi::HBITMAP hBitmap, const std::string& fileName,
                                  const kernel::Publish& publish) {
    const core::OutputFormat* row = core::FormatOfEnding(LastFour(fileName));
    if (!row)
        return kernel::FileWrite::Fail(fileName, core::Failure::Unsupported,
                                       "имя файла не кончается на .bmp, .gif, .jpg, "
                                       ".png или .tif");

    // Stays null unless the call succeeds; from then on `image` owns the result, so the later
    // returns need no clean-up.
    gdiplus::GpBitmap* made = nullptr;
    const gdiplus::Status status = gdiplus::GdipCreateBitmapFromHBITMAP(hBitmap, nullptr, &made);
    if (status == gdiplus::GdiplusNotInitialized)
        return kernel::FileWrite::Fail(fileName, core::Failure::NotReady,
                                       "библиотека записи рисунков не запущена");
    if (status != gdiplus::Ok)
        return kernel::FileWrite::Fail(fileName, core::Failure::Empty, "нет рисунка для записи");
    const ImageOwner image(made);  // disposed once, whatever the save gives

    // LastFour accepts malformed text, so a name with a good ending can still have broken bytes
    // earlier on and has to be checked as a whole.
    if (!kernel::IsUtf8(fileName))
        return kernel::FileWrite::Fail(fileName, core::Failure::BadName, "имя файла не в UTF-8");
    return gdiplus::SaveImageToFile(image.get(), fileName, row->format, publish);
}

codecs::EncodedFile EncodeBitmapFile(gdi::HBITMAP hBitmap, const std::string& fileName) {
    const core::OutputFormat* row = core::FormatOfEnding(LastFour(fileName));
    gdiplus::GpBitmap* made = nullptr;
    // An unknown ending short-circuits the test, so no image is made for it. The empty result
    // carries no reason.
    if (!row || gdiplus::GdipCreateBitmapFromHBITMAP(hBitmap, nullptr, &made) != gdiplus::Ok)
        return {};
    const ImageOwner image(made);
    if (!kernel::IsUtf8(fileName))
        return {};
    return gdiplus::EncodeImageUnnamed(image.get(), fileName, row->format);
}

kernel::FileWrite PublishBitmapFile(codecs::EncodedFile& file, const std::string& fileName,
                                    const kernel::Publish& publish) {
    return file.Publish(fileName, publish);
}

}  // namespace SaveBitmapAs
