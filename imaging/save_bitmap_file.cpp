/*
 * Turns a bitmap handle into a picture file whose format follows from the end of the file's name.
 * The name's last four characters select a table row, the row's MIME type selects an encoder's
 * class id, and GDI+ encodes an image made from the handle. This happens either in one call, or in
 * two steps where an EncodedFile carries the finished picture from encoding to naming. GDI+ must
 * have been started before either way can succeed.
 */
#include <array>
#include <memory>
#include <string_view>

#include "imaging/save_bitmap_as.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/kernel/utf.h"

namespace SaveBitmapAs {

namespace {

// RowOf compares exactly, so `ending` must be in lower case and include the dot.
struct EndingRow {
    std::string_view ending;
    std::string_view mimeType;
};

// Tried from the first row to the last; only these five endings are known.
constexpr std::array<EndingRow, 5> kEndings{{
    {".png", "image/png"},
    {".gif", "image/gif"},
    {".jpg", "image/jpeg"},
    {".tif", "image/tiff"},
    {".bmp", "image/bmp"},
}};

// The last four characters (code points, not bytes) of a UTF-8 name, or the whole name
// when it is shorter, with ASCII letters lower-cased; no ending holds any other letter.
std::string LastFourLowerCased(const std::string& name) {
    // Steps back one character at a time from the end. "фото.PNG" gives ".png", while "a.jpeg"
    // gives "jpeg", which matches no row.
    std::size_t start = name.size();
    for (int characters = 0; characters < 4 && start > 0; ++characters) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the step goes on to its first
        // byte. The test on `start` stops a malformed name made of such bytes alone at its
        // beginning.
        do
            --start;
        while (start > 0 && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80);
    }
    std::string ending = name.substr(start);
    for (char& c : ending)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ending;
}

// The pointer leads into the constant table, so it stays valid for the whole run; null means an
// unknown ending.
const EndingRow* RowOf(const std::string& ending) {
    for (const EndingRow& row : kEndings)
        if (row.ending == ending)
            return &row;
    return nullptr;
}

struct ImageDisposer {
    void operator()(gdiplus::GpImage* image) const noexcept { gdiplus::GdipDisposeImage(image); }
};
using ImageOwner = std::unique_ptr<gdiplus::GpImage, ImageDisposer>;

}  // namespace

kernel::FileWrite WriteBitmapFile(gdi::HBITMAP hBitmap, const std::string& fileName,
                                  const kernel::Publish& publish) {
    // The name is judged first, so an unknown ending is refused before any image is made.
    const EndingRow* row = RowOf(LastFourLowerCased(fileName));
    if (!row)
        return kernel::FileWrite::Fail(fileName, core::Failure::Unsupported,
                                       "имя файла не кончается на .bmp, .gif, .jpg, "
                                       ".png или .tif");

    gdiplus::GpBitmap* made = nullptr;
    const gdiplus::Status status = gdiplus::GdipCreateBitmapFromHBITMAP(hBitmap, nullptr, &made);
    // Told apart from the other statuses so that a library that is not running is not reported as
    // a missing bitmap.
    if (status == gdiplus::GdiplusNotInitialized)
        return kernel::FileWrite::Fail(fileName, core::Failure::NotReady,
                                       "библиотека записи рисунков не запущена");
    if (status != gdiplus::Ok)
        return kernel::FileWrite::Fail(fileName, core::Failure::Empty, "нет рисунка для записи");
    const ImageOwner image(made);  // disposed once, whatever the save gives

    gdiplus::CLSID clsid{};
    if (!FindEncoder(std::string(row->mimeType), clsid))
        return kernel::FileWrite::Fail(fileName, core::Failure::Unsupported,
                                       "нет кодировщика для этого формата");
    const std::optional<std::u16string> wideName = kernel::Utf8ToUtf16(fileName);
    if (!wideName)
        return kernel::FileWrite::Fail(fileName, core::Failure::BadName, "имя файла не в UTF-8");
    return gdiplus::SaveImageToFile(image.get(), wideName->c_str(), &clsid, publish);
}

codecs::EncodedFile EncodeBitmapFile(gdi::HBITMAP hBitmap, const std::string& fileName) {
    const EndingRow* row = RowOf(LastFourLowerCased(fileName));
    gdiplus::CLSID clsid{};
    gdiplus::GpBitmap* made = nullptr;
    // The order matters: the image is made last, so whichever condition fails, there is no image
    // to dispose of yet.
    if (!row || !FindEncoder(std::string(row->mimeType), clsid) ||
        gdiplus::GdipCreateBitmapFromHBITMAP(hBitmap, nullptr, &made) != gdiplus::Ok)
        return {};
    const ImageOwner image(made);
    const std::optional<std::u16string> wideName = kernel::Utf8ToUtf16(fileName);
    if (!wideName)
        return {};
    return gdiplus::EncodeImageUnnamed(image.get(), wideName->c_str(), &clsid);
}

kernel::FileWrite PublishBitmapFile(codecs::EncodedFile& file, const std::string& fileName,
                                    const kernel::Publish& publish) {
    // The ending of `fileName` is not compared with the format already encoded, so the caller
    // should pass a name with the same ending as before.
    return file.Publish(fileName, publish);
}

// Replaces an existing file and reduces the outcome to yes or no; a caller that needs the reason
// should use WriteBitmapFile.
bool SaveBitmapFile(gdi::HBITMAP hBitmap, const std::string& fileName) {
    return WriteBitmapFile(hBitmap, fileName, kernel::Publish::Replacing()).written();
}

}  // namespace SaveBitmapAs
