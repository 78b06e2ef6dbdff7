/*
 * Decodes the primary image of a HEIF or AVIF file through libheif into 32-bit pixels. ItemCount
 * first walks the raw boxes without libheif, so that a file listing too many items is refused
 * before the library does any work on it. Heif then loads the library, opens a context over the
 * caller's bytes, checks the sizes and has the image decoded to 8-bit RGB or RGBA. CopyPixels
 * turns those rows into our pixel layout, and the converter from ConverterFor brings them to sRGB
 * in place, before alpha is finished. libheif's objects live in owners whose deleters call through
 * Libheif(), so LoadLibheif must succeed before any of them is made.
 */
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/limits.h"
#include "platform/codecs/decode_colour.h"
#include "platform/codecs/decode_formats.h"
#include "platform/codecs/decode_orientation.h"
#include "platform/codecs/decode_support.h"
#include "platform/codecs/heif_library.h"

namespace codecs::decode {

namespace {

// Items (tiles, thumbnails, metadata) a file may list. libheif's set-up of a grid costs
// the square of its tiles, on top of a decoder's start for each: 1,000 tiles of 16 × 16
// load in 0.9 s here, 10,000 in 17 s. The largest picture in tiles of 256 × 256 has 1,526.
constexpr std::uint32_t kMaxItems = 1600;

// These deleters let unique_ptr release libheif's objects on every return path. They call through
// the loaded library, and unique_ptr skips them for a null pointer.
struct ContextFree {
    void operator()(heif_context* context) const noexcept { Libheif().context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const noexcept {
        Libheif().image_handle_release(handle);
    }
};
struct ImageRelease {
    void operator()(heif_image* image) const noexcept { Libheif().image_release(image); }
};
struct DecodingOptionsFree {
    void operator()(heif_decoding_options* options) const noexcept {
        Libheif().decoding_options_free(options);
    }
};
struct NclxFree {
    void operator()(heif_color_profile_nclx* nclx) const noexcept {
        Libheif().nclx_color_profile_free(nclx);
    }
};

// Turns a libheif error into ours. The order matters: the two pairs of code and subcode are tested
// before the bare codes, or a missing codec would read as a general unsupported file, and an
// exceeded limit as a lack of memory.
core::Error Failure(const heif_error& error) {
    if (error.code == heif_error_Unsupported_feature &&
        error.subcode == heif_suberror_Unsupported_codec)
        return core::Fail(core::Failure::Unsupported, "Для этого вида HEIF/AVIF нет декодера");
    if (error.code == heif_error_Memory_allocation_error &&
        error.subcode == heif_suberror_Security_limit_exceeded)
        return core::Fail(core::Failure::TooLarge, "Рисунок HEIF/AVIF слишком большой");
    if (error.code == heif_error_Memory_allocation_error)
        return core::Fail(core::Failure::OutOfMemory,
                          "Не хватает памяти, чтобы прочитать HEIF/AVIF");
    // A string_view must not be built from a null pointer, so an absent message becomes an empty
    // reason.
    const std::string_view reason = error.message ? error.message : "";
    if (error.code == heif_error_Unsupported_feature ||
        error.code == heif_error_Unsupported_filetype)
        return Unsupported("HEIF/AVIF", reason);
    return Corrupt(reason);
}

bool Failed(const heif_error& error) {
    return error.code != heif_error_Ok;
}

// Maps an nclx transfer code to a curve we can convert from. An unspecified curve counts as sRGB;
// nullopt makes ConverterFor return an empty converter, which leaves the pixels alone.
std::optional<Transfer> TransferOf(heif_transfer_characteristics transfer) {
    switch (transfer) {
        case heif_transfer_characteristic_IEC_61966_2_1:
        case heif_transfer_characteristic_unspecified:
            return Transfer::Srgb;
        case heif_transfer_characteristic_ITU_R_BT_709_5:
        case heif_transfer_characteristic_ITU_R_BT_601_6:
        case heif_transfer_characteristic_ITU_R_BT_2020_2_10bit:
        case heif_transfer_characteristic_ITU_R_BT_2020_2_12bit:
            return Transfer::Bt709;
        case heif_transfer_characteristic_linear:
            return Transfer::Linear;
        case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
            return Transfer::Gamma22;
        case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
            return Transfer::Gamma28;
        default:
            return std::nullopt;  // HDR curves and the like: left as they are
    }
}

// The embedded ICC profile when there is one, else the nclx primaries when they are not
// sRGB's (BT.709's) own; nothing to do for anything else.
SrgbConverter ConverterFor(const heif_image_handle* handle) {
    const heif_color_profile_type type = Libheif().image_handle_get_color_profile_type(handle);
    // An ICC profile wins over nclx. If it is empty or can't be read, the picture stays
    // unconverted; nclx is not tried as a substitute.
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        std::vector<std::uint8_t> icc(Libheif().image_handle_get_raw_color_profile_size(handle));
        if (icc.empty() || Failed(Libheif().image_handle_get_raw_color_profile(handle, icc.data())))
            return {};
        // Bgra, although libheif delivers R, G, B: the converter runs on the bitmap after
        // CopyPixels has repacked the samples.
        return SrgbConverter::FromIcc(icc, PixelLayout::Bgra);
    }
    heif_color_profile_nclx* raw = nullptr;
    // Success with no profile handed back is treated like a failure, since the fields are read
    // through this pointer below.
    if (Failed(Libheif().image_handle_get_nclx_color_profile(handle, &raw)) || !raw)
        return {};
    const std::unique_ptr<heif_color_profile_nclx, NclxFree> nclx(raw);
    // The primaries alone decide here: with BT.709 or unspecified ones the pixels stay as they
    // are, whatever transfer curve the box names.
    if (nclx->color_primaries == heif_color_primaries_ITU_R_BT_709_5 ||
        nclx->color_primaries == heif_color_primaries_unspecified)
        return {};
    const std::optional<Transfer> transfer = TransferOf(nclx->transfer_characteristics);
    if (!transfer)
        return {};
    return SrgbConverter::FromChromaticities(
        {nclx->color_primary_red_x, nclx->color_primary_red_y, nclx->color_primary_green_x,
         nclx->color_primary_green_y, nclx->color_primary_blue_x, nclx->color_primary_blue_y,
         nclx->color_primary_white_x, nclx->color_primary_white_y, *transfer},
        PixelLayout::Bgra);
}

// Copies libheif's interleaved R, G, B (and A) rows into our pixels, alpha kept straight;
// a premultiplied picture is brought back to straight alpha here, or composited when
// alpha is not kept, as the later steps expect straight alpha.
void CopyPixels(const std::uint8_t* in, int in_stride, bool alpha, bool premultiplied,
                gdi::Bitmap& pixels, const DecodeOptions& options) {
    const int step = alpha ? 4 : 3;
    for (int y = 0; y < pixels.height(); ++y) {
        // The stride is widened before multiplying, because the offset can pass the range of int:
        // 120,000 bytes a row times row 20,000 is 2.4 billion. Rows are found by stride, as they
        // may be padded.
        const std::uint8_t* p = in + std::ptrdiff_t(in_stride) * y;
        gdi::Pixel* out = pixels.row(y);
        for (int x = 0; x < pixels.width(); ++x, p += step) {
            // Without an alpha channel the pixel is opaque and p[3] would belong to the next one.
            // Red 255, green 128, blue 0 then packs to 0xFFFF8000.
            const int a = alpha ? p[3] : 255;
            // At alpha 255 premultiplied and straight colour are equal, so opaque pixels take the
            // plain path.
            if (premultiplied && a != 255)
                out[x] = options.keep_alpha
                             ? Unpremultiply(p[0], p[1], p[2], a)
                             : OverPremultiplied(p[0], p[1], p[2], a, options.background);
            else
                out[x] = gdi::Pixel(a) << 24 | gdi::Pixel(p[0]) << 16 | gdi::Pixel(p[1]) << 8 |
                         gdi::Pixel(p[2]);
        }
    }
}

// Reads a big-endian number of up to four bytes: 00 00 01 02 gives 258. The caller must have
// checked that the bytes lie inside the span.
std::uint32_t Be(Bytes b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | b[at + std::size_t(i)];
    return v;
}

// The boxes in [from, to): each one's type and its contents, until `visit` answers true.
template <class Visit>
void ForEachBox(Bytes b, std::size_t from, std::size_t to, Visit visit) {
    // The subtraction is unsigned, so `from` must not pass `to`; the size check below keeps it so.
    // Fewer than 8 bytes can't hold a size and a type.
    while (to - from >= 8) {
        std::uint64_t size = Be(b, from, 4);
        std::size_t header = 8;
        // A size of 1 means that the real 64-bit size follows the type. With too few bytes left
        // for it, the size stays 1 and the check below ends the walk.
        if (size == 1 && to - from >= 16) {
            size = std::uint64_t(Be(b, from + 8, 4)) << 32 | Be(b, from + 12, 4);
            header = 16;
        } else if (size == 0) {
            // A size of 0 means that the box runs to the end of the enclosing range.
            size = to - from;
        }
        // Keeps the contents inside the range and guarantees progress: a size of at least the
        // header moves `from` on by 8 or more, so a malformed file can't loop forever.
        if (size < header || size > to - from)
            return;
        const std::string_view type(reinterpret_cast<const char*>(&b[from + 4]), 4);
        if (visit(type, from + header, from + std::size_t(size)))
            return;
        from += std::size_t(size);
    }
}

// The items the file's meta box lists (tiles of a grid among them), from its iinf box.
std::uint32_t ItemCount(Bytes bytes) {
    // Stays 0 when no count is found; such a file passes the limit and is left to libheif to
    // judge.
    std::uint32_t count = 0;
    ForEachBox(bytes, 0, bytes.size(),
               [&](std::string_view type, std::size_t body, std::size_t end) {
                   if (type != "meta" || end - body < 4)
                       return false;
                   // The meta box starts with 4 bytes of version and flags, and its child boxes
                   // come after them.
                   ForEachBox(bytes, body + 4, end,
                              [&](std::string_view inner, std::size_t at, std::size_t stop) {
                                  if (inner != "iinf" || stop - at < 6)
                                      return false;
                                  // The first byte is the version: 0 stores the count in 16 bits,
                                  // later ones in 32, which needs 8 bytes of contents. Version 0
                                  // with 00 30 after the flags gives 48 items.
                                  count = bytes[at] == 0   ? Be(bytes, at + 4, 2)
                                          : stop - at >= 8 ? Be(bytes, at + 4, 4)
                                                           : 0;
                                  return true;
                              });
                   // Stops at the first meta box, whether or not it held an item list.
                   return true;
               });
    return count;
}

}  // namespace

core::Result<Picture> Heif(Bytes bytes, const DecodeOptions& options) {
    // 1,600 items pass and 1,601 are refused.
    if (const std::uint32_t items = ItemCount(bytes); items > kMaxItems)
        return core::Fail(core::Failure::TooComplex,
                          "В HEIF/AVIF слишком много частей: " + std::to_string(items) +
                              " (не больше " + std::to_string(kMaxItems) + ")");
    if (auto library = LoadLibheif(); !library)
        return core::Fail(library.code(), "HEIF/AVIF не прочитать: " + library.reason());
    std::unique_ptr<heif_context, ContextFree> context(Libheif().context_alloc());
    if (!context)
        return core::Fail(core::Failure::OutOfMemory,
                          "Не хватает памяти, чтобы прочитать HEIF/AVIF");
    // Set before the file is read, so that the limit already holds while libheif parses it.
    Libheif().context_set_maximum_image_size_limit(context.get(), core::limits::kMaxSide);
    // The context keeps pointing into `bytes` instead of copying them, so they must outlive it;
    // the context dies with this call.
    if (auto error = Libheif().context_read_from_memory_without_copy(context.get(), bytes.data(),
                                                                     bytes.size(), nullptr);
        Failed(error))
        return Failure(error);

    heif_image_handle* raw_handle = nullptr;
    if (auto error = Libheif().context_get_primary_image_handle(context.get(), &raw_handle);
        Failed(error))
        return Failure(error);
    // Declared after the context, so it is released before it.
    const std::unique_ptr<heif_image_handle, HandleRelease> handle(raw_handle);
    // Both the coded size and the size after libheif's turns and crops, before decoding.
    const heif_image_handle* h = handle.get();
    if (auto size = CheckSize(Libheif().image_handle_get_ispe_width(h),
                              Libheif().image_handle_get_ispe_height(h));
        !size)
        return size.error();
    const int width = Libheif().image_handle_get_width(h);
    const int height = Libheif().image_handle_get_height(h);
    if (auto size = CheckSize(width, height); !size)
        return size.error();

    const std::unique_ptr<heif_decoding_options, DecodingOptionsFree> decoding(
        Libheif().decoding_options_alloc());
    if (!decoding)
        return core::Fail(core::Failure::OutOfMemory,
                          "Не хватает памяти, чтобы прочитать HEIF/AVIF");
    // Asks for 8-bit samples from deeper pictures too, as CopyPixels reads one byte a channel; the
    // bit depth is checked again after decoding.
    decoding->convert_hdr_to_8bit = 1;
    const bool alpha = Libheif().image_handle_has_alpha_channel(h) != 0;
    heif_image* raw_image = nullptr;
    if (auto error = Libheif().decode_image(
            h, &raw_image, heif_colorspace_RGB,
            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, decoding.get());
        Failed(error))
        return Failure(error);
    const std::unique_ptr<heif_image, ImageRelease> image(raw_image);
    int stride = 0;
    const std::uint8_t* plane =
        Libheif().image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // CopyPixels takes its bounds from our bitmap, not from the plane: a smaller plane would be
    // read past its end, and another sample depth would be misread.
    if (!plane || Libheif().image_get_width(image.get(), heif_channel_interleaved) != width ||
        Libheif().image_get_height(image.get(), heif_channel_interleaved) != height ||
        Libheif().image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8)
        return Corrupt();

    auto pixels = gdi::Bitmap::Create(width, height);
    if (!pixels)
        return pixels.error();
    const bool premultiplied = alpha && Libheif().image_is_premultiplied_alpha(image.get());
    CopyPixels(plane, stride, alpha, premultiplied, pixels.value(), options);
    // An empty converter changes nothing, so a picture without a usable colour description goes on
    // as decoded.
    ConverterFor(h).Convert(pixels->view());
    // Skipped for premultiplied pixels when alpha is not kept, because CopyPixels has already put
    // those over the background.
    if (alpha && (options.keep_alpha || !premultiplied))
        FinishAlpha(pixels.value(), options);
    // libheif has already applied the file's turns and mirrors (irot, imir); an EXIF
    // orientation inside describes the same turn and must not be applied again.
    return MakeUpright(std::move(pixels.value()), 1, width, height);
}

}  // namespace codecs::decode
