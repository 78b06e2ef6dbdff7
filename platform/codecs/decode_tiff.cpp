#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/limits.h"
#include "platform/codecs/decode_colour.h"
#include "platform/codecs/decode_formats.h"
#include "platform/codecs/decode_orientation.h"
#include "platform/codecs/decode_support.h"

namespace codecs::decode {

namespace {

// No single buffer libtiff makes for a strip or tile may pass the size of the largest
// picture we accept.
constexpr tmsize_t kMaxTiffAllocation = tmsize_t(core::limits::kMaxPixels) * 4;

struct MemoryFile {
    Bytes bytes;
    toff_t at = 0;
    bool failed = false;  // libtiff reported an error, even one it went on after
};

tmsize_t ReadProc(thandle_t handle, void* out, tmsize_t wanted) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (wanted < 0 || file->at > file->bytes.size())
        return 0;
    const auto count = std::min<toff_t>(toff_t(wanted), file->bytes.size() - file->at);
    std::memcpy(out, file->bytes.data() + file->at, count);
    file->at += count;
    return tmsize_t(count);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = file->at;
    else if (whence == SEEK_END)
        base = file->bytes.size();
    file->at = base + offset;  // past the end is allowed; reads there get nothing
    return file->at;
}

int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->bytes.size();
}
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// Errors mark the file as failed; warnings (unknown tags and the like) are ignored. Both
// answer 1 so that libtiff's default handlers never print.
int OnError(TIFF*, void* user, const char*, const char*, va_list) {
    static_cast<MemoryFile*>(user)->failed = true;
    return 1;
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const noexcept { TIFFOpenOptionsFree(options); }
};
struct TiffClose {
    void operator()(TIFF* tiff) const noexcept { TIFFClose(tiff); }
};
struct RgbaImageEnd {
    void operator()(TIFFRGBAImage* image) const noexcept { TIFFRGBAImageEnd(image); }
};

// TIFFRGBAImage packs a pixel as A·B·G·R from the high byte down, with the colour
// already multiplied by alpha; this turns it into our pixel in place.
void CompositeRgba(gdi::Bitmap& pixels, gdi::Pixel background) {
    for (int y = 0; y < pixels.height(); ++y) {
        gdi::Pixel* row = pixels.row(y);
        for (int x = 0; x < pixels.width(); ++x) {
            const std::uint32_t p = row[x];
            row[x] = OverPremultiplied(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p)),
                                       int(TIFFGetA(p)), background);
        }
    }
}

SrgbConverter ConverterFor(TIFF* tiff) {
    std::uint32_t size = 0;
    void* icc = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &icc) || !icc)
        return {};
    return SrgbConverter::FromIcc({static_cast<const std::uint8_t*>(icc), size},
                                  PixelLayout::RgbaPremultiplied);
}

}  // namespace

core::Result<Picture> Tiff(Bytes bytes, const DecodeOptions& options) {
    MemoryFile file{bytes};
    std::unique_ptr<TIFFOpenOptions, OptionsFree> open_options(TIFFOpenOptionsAlloc());
    if (!open_options)
        return core::Fail("Не хватает памяти, чтобы прочитать TIFF");
    TIFFOpenOptionsSetMaxSingleMemAlloc(open_options.get(), kMaxTiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(open_options.get(), OnError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(open_options.get(), OnWarning, &file);
    // "m": no memory mapping, every read goes through ReadProc and its bounds.
    std::unique_ptr<TIFF, TiffClose> tiff(
        TIFFClientOpenExt("picture", "rm", &file, ReadProc, WriteProc, SeekProc, CloseProc,
                          SizeProc, MapProc, UnmapProc, open_options.get()));
    if (!tiff || file.failed)
        return Corrupt();

    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        return Corrupt();
    if (auto size = CheckSize(width, height); !size)
        return size.error();
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff.get(), message))
        return Unsupported("TIFF");

    TIFFRGBAImage image{};
    if (!TIFFRGBAImageBegin(&image, tiff.get(), 1, message))
        return file.failed ? Corrupt() : Unsupported("TIFF");
    std::unique_ptr<TIFFRGBAImage, RgbaImageEnd> image_owner(&image);
    // Asking for the stored orientation keeps libtiff from flipping; MakeUpright then
    // handles all eight orientations the same way as for EXIF.
    const int orientation = image.orientation;
    image.req_orientation = image.orientation;

    auto pixels = gdi::Bitmap::Create(int(width), int(height));
    if (!pixels)
        return pixels.error();
    static_assert(sizeof(gdi::Pixel) == sizeof(std::uint32_t));
    if (!TIFFRGBAImageGet(&image, pixels->row(0), width, height) || file.failed)
        return Corrupt();
    ConverterFor(tiff.get()).Convert(pixels->view());
    CompositeRgba(pixels.value(), options.background);
    return MakeUpright(std::move(pixels.value()), orientation, int(width), int(height));
}

}  // namespace codecs::decode
