/*
 * Makes, saves and disposes images that hold only the handle of a GDI bitmap. A shared set under a
 * mutex lists each image from creation until disposal, and a pointer must be found there before it
 * is cast or read. Saving then looks the bitmap up by its handle, so what is written is the bitmap
 * as it stands then, not as it was at creation.
 */
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

#include "platform/codecs/codecs.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/started.h"

namespace gdiplus {

namespace {

// An image over a GDI bitmap, which is looked up anew at each use, so that a bitmap freed
// meanwhile is refused instead of read.
class BitmapImage final : public GpBitmap {
public:
    explicit BitmapImage(gdi::HBITMAP source) : source_(source) {}
    gdi::HBITMAP source() const { return source_; }

private:
    // Not owned: disposing the image leaves the bitmap alone.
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

// The lock ends with the call, so the image must not be disposed while the caller still works with
// the result.
BitmapImage* Find(GpImage* image) {
    LiveImages& live = Live();
    std::lock_guard guard(live.lock);
    // Compares addresses only, so a disposed image's pointer is looked up without being read.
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
        // Inserted before the release: if this runs out of memory, the unique_ptr still frees the
        // image and the output stays null.
        live.images.insert(image.get());
        *out = image.release();  // the caller's until GdipDisposeImage
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    return Ok;
}

kernel::FileWrite SaveImageToFile(GpImage* image, const std::string& path,
                                  core::PictureFormat format, const kernel::Publish& publish) {
    if (!Started())
        return kernel::FileWrite::Fail(path, core::Failure::NotReady,
                                       "библиотека записи рисунков не запущена");
    BitmapImage* bitmap = Find(image);
    if (!bitmap)
        return kernel::FileWrite::Fail(path, core::Failure::Empty, "нет рисунка для записи");
    if (path.empty())
        return kernel::FileWrite::Fail(path, core::Failure::BadName, "не указано имя файла");
    gdi::ConstBitmapView pixels;
    if (!gdi::LookupBitmap(bitmap->source(), &pixels))
        return kernel::FileWrite::Fail(path, core::Failure::Empty, "рисунка для записи уже нет");
    return codecs::EncodeToFile(format, pixels, path, publish);
}

codecs::EncodedFile EncodeImageUnnamed(GpImage* image, const std::string& path,
                                       core::PictureFormat format) {
    if (!Started())
        return {};
    BitmapImage* bitmap = Find(image);
    gdi::ConstBitmapView pixels;
    // The pointer is tested first because source() is called on it in the same condition.
    if (!bitmap || path.empty() || !gdi::LookupBitmap(bitmap->source(), &pixels))
        return {};
    return codecs::EncodeUnnamed(format, pixels, path);
}

Status GdipDisposeImage(GpImage* image) {
    LiveImages& live = Live();
    std::lock_guard guard(live.lock);
    // For an image already disposed erase answers 0, so a second disposal never reaches the
    // deletion below.
    if (!image || live.images.erase(image) == 0)
        return InvalidParameter;
    // Deleted as a BitmapImage, since the destructor of GpImage is protected.
    std::unique_ptr<BitmapImage> owned(static_cast<BitmapImage*>(image));
    return Ok;
}

}  // namespace gdiplus
