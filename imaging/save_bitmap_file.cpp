#include <array>
#include <memory>
#include <string_view>

#include "imaging/save_bitmap_as.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/kernel/utf.h"

namespace SaveBitmapAs {

namespace {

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
    std::size_t start = name.size();
    for (int characters = 0; characters < 4 && start > 0; ++characters) {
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

bool SaveBitmapFile(gdi::HBITMAP hBitmap, const std::string& fileName) {
    const EndingRow* row = RowOf(LastFourLowerCased(fileName));
    if (!row)
        return false;

    gdiplus::GpBitmap* made = nullptr;
    if (gdiplus::GdipCreateBitmapFromHBITMAP(hBitmap, nullptr, &made) != gdiplus::Ok)
        return false;
    const ImageOwner image(made);  // disposed once, whatever the save gives

    gdiplus::CLSID clsid{};
    bool answer = false;
    if (FindEncoder(std::string(row->mimeType), clsid)) {
        const std::optional<std::u16string> wideName = kernel::Utf8ToUtf16(fileName);
        answer = wideName && gdiplus::GdipSaveImageToFile(image.get(), wideName->c_str(), &clsid,
                                                          nullptr) == gdiplus::Ok;
    }
    return answer;
}

}  // namespace SaveBitmapAs
