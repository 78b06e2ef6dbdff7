#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

#include "platform/codecs/codecs.h"
#include "platform/gdiplus/encoder_table.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/started.h"
#include "platform/kernel/strings.h"
#include "platform/kernel/utf.h"

namespace gdiplus {

namespace {

// An image over a GDI bitmap, which is looked up anew at each use, so that a bitmap freed
// meanwhile is refused instead of read.
class BitmapImage final : public GpBitmap {
public:
    explicit BitmapImage(gdi::HBITMAP source) : source_(source) {}
    gdi::HBITMAP source() const { return source_; }

private:
    gdi::HBITMAP source_;
};

// The images handed out and not yet disposed; anything else is refused.
struct LiveImages {
    std::mutex lock;
    std::unordered_set<const GpImage*> images;
};

LiveImages& Live() {
    static LiveImages live;
    return live;
}

BitmapImage* Find(GpImage* image) {
    LiveImages& live = Live();
    std::lock_guard guard(live.lock);
    if (!image || !live.images.contains(image))
        return nullptr;
    return static_cast<BitmapImage*>(image);
}

}  // namespace

Status GdipCreateBitmapFromHBITMAP(gdi::HBITMAP bitmap, void*, GpBitmap** out) {
    if (!out)
        return InvalidParameter;
    *out = nullptr;
    if (!Started())
        return GdiplusNotInitialized;
    gdi::ConstBitmapView pixels;
    if (!gdi::LookupBitmap(bitmap, &pixels))
        return InvalidParameter;
    try {
        auto image = std::make_unique<BitmapImage>(bitmap);
        LiveImages& live = Live();
        std::lock_guard guard(live.lock);
        live.images.insert(image.get());
        *out = image.release();  // the caller's until GdipDisposeImage
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    return Ok;
}

kernel::FileWrite SaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* encoder,
                                  const kernel::Publish& publish) {
    const std::optional<std::string> path =
        filename ? kernel::Utf16ToUtf8(
                       std::u16string_view(filename, std::size_t(kernel::lstrlenW(filename))))
                 : std::nullopt;
    const std::string shown = path.value_or(std::string());
    if (!Started())
        return kernel::FileWrite::Fail(shown, core::Failure::NotReady,
                                       "библиотека записи рисунков не запущена");
    BitmapImage* bitmap = Find(image);
    if (!bitmap || !encoder)
        return kernel::FileWrite::Fail(shown, core::Failure::Empty, "нет рисунка для записи");
    if (!path || path->empty())
        return kernel::FileWrite::Fail(shown, core::Failure::BadName, "не указано имя файла");
    const EncoderEntry* entry = EncoderOf(*encoder);
    if (!entry)
        return kernel::FileWrite::Fail(shown, core::Failure::Unsupported,
                                       "неизвестный формат файла");
    gdi::ConstBitmapView pixels;
    if (!gdi::LookupBitmap(bitmap->source(), &pixels))
        return kernel::FileWrite::Fail(shown, core::Failure::Empty, "рисунка для записи уже нет");
    return codecs::EncodeToFile(entry->format, pixels, *path, publish);
}

codecs::EncodedFile EncodeImageUnnamed(GpImage* image, const WCHAR* filename,
                                       const CLSID* encoder) {
    if (!Started() || !filename || !encoder)
        return {};
    BitmapImage* bitmap = Find(image);
    const EncoderEntry* entry = EncoderOf(*encoder);
    const std::optional<std::string> path =
        kernel::Utf16ToUtf8(std::u16string_view(filename, std::size_t(kernel::lstrlenW(filename))));
    gdi::ConstBitmapView pixels;
    if (!bitmap || !entry || !path || path->empty() ||
        !gdi::LookupBitmap(bitmap->source(), &pixels))
        return {};
    return codecs::EncodeUnnamed(entry->format, pixels, *path);
}

Status GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* encoder,
                           const void* params) {
    if (!Started())
        return GdiplusNotInitialized;
    BitmapImage* bitmap = Find(image);
    if (!bitmap || !filename || !encoder)
        return InvalidParameter;
    if (params)
        return NotImplemented;  // every format is written with its defaults
    if (!EncoderOf(*encoder))
        return UnknownImageFormat;
    gdi::ConstBitmapView pixels;
    if (!gdi::LookupBitmap(bitmap->source(), &pixels))
        return ObjectBusy;
    const std::optional<std::string> path =
        kernel::Utf16ToUtf8(std::u16string_view(filename, std::size_t(kernel::lstrlenW(filename))));
    if (!path || path->empty())
        return InvalidParameter;
    if (!SaveImageToFile(image, filename, encoder, kernel::Publish::Replacing()).written())
        return Win32Error;
    return Ok;
}

Status GdipDisposeImage(GpImage* image) {
    LiveImages& live = Live();
    std::lock_guard guard(live.lock);
    if (!image || live.images.erase(image) == 0)
        return InvalidParameter;
    std::unique_ptr<BitmapImage> owned(static_cast<BitmapImage*>(image));
    return Ok;
}

}  // namespace gdiplus
