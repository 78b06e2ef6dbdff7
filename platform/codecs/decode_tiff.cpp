#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/limits.h"
#include "platform/codecs/decode_colour.h"
#include "platform/codecs/decode_formats.h"
#include "platform/codecs/decode_orientation.h"
#include "platform/codecs/decode_support.h"
#include "platform/codecs/decode_tiff_parts.h"
#include "platform/codecs/tiff_library.h"

namespace codecs::decode {

namespace {

// No single buffer libtiff makes for a strip or tile may pass the size of the largest
// picture we accept.
constexpr tmsize_t kMaxTiffAllocation = tmsize_t(core::limits::kMaxPixels) * 4;

struct MemoryFile {
    Bytes bytes;
    toff_t at = 0;
    tiff::Diagnostics diagnostics;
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
// The bytes are in memory already: libtiff reads strips straight from them (checking
// every strip against the size) instead of copying each into a buffer of its own.
int MapProc(thandle_t handle, void** base, toff_t* size) {
    auto* file = static_cast<MemoryFile*>(handle);
    *base = const_cast<std::uint8_t*>(file->bytes.data());
    *size = file->bytes.size();
    return 1;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// An Orientation outside 1..8 is reported as an error, yet libtiff only leaves the tag
// unset and reads on: the page is then read top-left, as JPEG's EXIF is.
bool Harmless(const std::string& message) {
    return message.find("Bad value") != std::string::npos &&
           message.find("Orientation") != std::string::npos;
}

// Errors mark the file as failed, and the first is kept for the reason; warnings (unknown
// tags and the like) are ignored. Both answer 1 so that libtiff's default handlers never
// print.
int OnError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
    char text[512] = {};
    std::vsnprintf(text, sizeof text, format, arguments);
    const std::string message = text;
    if (Harmless(message))
        return 1;
    tiff::Diagnostics& diagnostics = static_cast<MemoryFile*>(user)->diagnostics;
    if (!diagnostics.failed)
        diagnostics.first_error = message;
    diagnostics.failed = true;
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
// already multiplied by alpha; this turns it into our pixel in place, with straight alpha
// or composited as `options` asks.
void FinishRgba(gdi::Bitmap& pixels, const DecodeOptions& options) {
    for (int y = 0; y < pixels.height(); ++y) {
        gdi::Pixel* row = pixels.row(y);
        for (int x = 0; x < pixels.width(); ++x) {
            const std::uint32_t p = row[x];
            const int r = int(TIFFGetR(p)), g = int(TIFFGetG(p)), b = int(TIFFGetB(p));
            const int a = int(TIFFGetA(p));
            row[x] = options.keep_alpha ? Unpremultiply(r, g, b, a)
                                        : OverPremultiplied(r, g, b, a, options.background);
        }
    }
    if (options.keep_alpha)
        FinishAlpha(pixels, options);
}

SrgbConverter ConverterFor(TIFF* tiff, PixelLayout layout) {
    std::uint32_t size = 0;
    void* icc = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &icc) || !icc)
        return {};
    return SrgbConverter::FromIcc({static_cast<const std::uint8_t*>(icc), size}, layout);
}

// The stored orientation, 1 when it is missing or out of range.
int OrientationOf(TIFF* tiff) {
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// libtiff's RGBA image, for every kind the row reader leaves: tiles, separate planes,
// YCbCr and JPEG, CMYK, LogLuv and the like.
core::Status ReadRgbaImage(TIFF* tiff, gdi::Bitmap& pixels, const tiff::Diagnostics& diagnostics) {
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message))
        return Unsupported("TIFF", message);
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageBegin(&image, tiff, 1, message))
        return diagnostics.failed ? Corrupt(diagnostics.first_error) : Unsupported("TIFF", message);
    std::unique_ptr<TIFFRGBAImage, RgbaImageEnd> image_owner(&image);
    // Asking for the stored orientation keeps libtiff from flipping; MakeUpright then
    // handles all eight orientations the same way as for EXIF.
    image.req_orientation = image.orientation;
    static_assert(sizeof(gdi::Pixel) == sizeof(std::uint32_t));
    if (!TIFFRGBAImageGet(&image, pixels.row(0), std::uint32_t(pixels.width()),
                          std::uint32_t(pixels.height())) ||
        diagnostics.failed)
        return Corrupt(diagnostics.first_error);
    return core::Status::Ok();
}

// Pages looked at for the picture before giving up.
constexpr int kMaxPagesLookedAt = 16;

// A page marked as a reduced copy (a thumbnail) stands for a picture kept elsewhere in the
// file: the picture is the first page that is not one. A camera's raw file (DNG, NEF)
// keeps only such copies among its pages and its picture in a form that is not read, and
// is refused rather than converted at its thumbnail's size.
core::Status ToFirstFullPage(TIFF* tiff) {
    for (int page = 0; page < kMaxPagesLookedAt; ++page) {
        std::uint32_t kind = 0;
        if (!TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &kind) || !(kind & FILETYPE_REDUCEDIMAGE))
            return core::Status::Ok();
        if (!TIFFReadDirectory(tiff))
            break;
    }
    return Unsupported("TIFF", "в файле только уменьшенные копии рисунка, как в снимках RAW");
}

}  // namespace

core::Result<Picture> Tiff(Bytes bytes, const DecodeOptions& options) {
    if (const core::Status loaded = LoadLibtiff(); !loaded)
        return core::Fail(loaded.code(), "TIFF не прочитать: " + loaded.reason());
    MemoryFile file{bytes, 0, {}};
    const tiff::Diagnostics& diagnostics = file.diagnostics;
    std::unique_ptr<TIFFOpenOptions, OptionsFree> open_options(TIFFOpenOptionsAlloc());
    if (!open_options)
        return OutOfMemory();
    TIFFOpenOptionsSetMaxSingleMemAlloc(open_options.get(), kMaxTiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(open_options.get(), OnError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(open_options.get(), OnWarning, &file);
    std::unique_ptr<TIFF, TiffClose> tiff(
        TIFFClientOpenExt("picture", "r", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                          MapProc, UnmapProc, open_options.get()));
    if (!tiff || diagnostics.failed)
        return Corrupt(diagnostics.first_error);
    if (auto page = ToFirstFullPage(tiff.get()); !page)
        return page.error();
    if (diagnostics.failed)
        return Corrupt(diagnostics.first_error);

    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        return Corrupt(diagnostics.first_error);
    if (auto size = CheckSize(width, height); !size)
        return size.error();
    if (auto scans = tiff::CheckJpegScans(tiff.get(), bytes); !scans)
        return scans.error();
    const bool by_rows = tiff::RowsReadable(tiff.get());
    if (!by_rows) {
        char message[1024] = {};
        if (!TIFFRGBAImageOK(tiff.get(), message))
            return Unsupported("TIFF", message);
    }

    // A CMYK page's inks become light through its own profile where it has one, as a CMYK
    // JPEG's do: print work always carries one, and the plain formula is far off it.
    const SrgbConverter inks = by_rows && tiff::OpaqueInks(tiff.get())
                                   ? ConverterFor(tiff.get(), PixelLayout::Cmyk)
                                   : SrgbConverter();
    auto pixels = gdi::Bitmap::Create(int(width), int(height));
    if (!pixels)
        return pixels.error();
    const core::Status read =
        by_rows ? tiff::ReadRows(tiff.get(), pixels.value(), diagnostics, bool(inks))
                : ReadRgbaImage(tiff.get(), pixels.value(), diagnostics);
    if (!read)
        return read.error();
    if (inks) {
        inks.Convert(pixels->view());
        FinishAlpha(pixels.value(), options);
    } else {
        ConverterFor(tiff.get(), PixelLayout::RgbaPremultiplied).Convert(pixels->view());
        FinishRgba(pixels.value(), options);
    }
    return MakeUpright(std::move(pixels.value()), OrientationOf(tiff.get()), int(width),
                       int(height));
}

}  // namespace codecs::decode
