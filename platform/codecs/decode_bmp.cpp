/*
 * Decodes BMP pictures from a Layout that ReadLayout fills from the headers and the later steps
 * rely on. BmpReadsVariant tells from the headers alone whether a file belongs here. Bmp checks
 * depth and size before it creates a bitmap, then sends embedded JPEG or PNG data and run-length
 * data down their own paths and converts other pixel data row by row. Palette and pixel positions
 * come straight from the file, so each path checks them against the file's size before use.
 */
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/codecs/decode_bmp_rle.h"
#include "platform/codecs/decode_formats.h"
#include "platform/codecs/decode_orientation.h"
#include "platform/codecs/decode_support.h"

namespace codecs::decode {

namespace {

// Offsets in this code count from the start of the file, so a field at byte 4 of the info header
// is read at 18.
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;  // OS/2 1.x: 16-bit sides, 3-byte palette
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kEmbeddedJpeg = 4,
                        kEmbeddedPng = 5, kAlphaBitfields = 6;

// Neither reader checks bounds; callers compare the size first.
std::uint32_t Le16(Bytes b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8;
}
std::uint32_t Le32(Bytes b, std::size_t at) {
    return Le16(b, at) | Le16(b, at + 2) << 16;
}

// The sizes from 40 up share the field positions that ReadLayout uses; only the 12-byte header
// needs a branch of its own.
bool KnownHeaderSize(std::uint32_t size) {
    return size == kCoreHeaderBytes || size == 40 || size == 52 || size == 56 || size == 108 ||
           size == 124;
}

// One colour channel of a 16- or 32-bit pixel, given by its bit mask.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint64_t max = 0;

    explicit Channel(std::uint32_t m) : mask(m) {
        if (!mask)
            return;
        // For the mask 0x07E0 the shift is 5 and the shifted mask 0x3F is 6 bits wide, so max is
        // 63. A mask reaching all 32 bits needs 1 << 32, hence the 64-bit type.
        shift = std::countr_zero(mask);
        max = (std::uint64_t(1) << std::bit_width(mask >> shift)) - 1;
    }
    // The channel scaled to 0..255, rounded; `absent` when the mask is empty.
    int Of(std::uint32_t pixel, int absent) const {
        if (!mask)
            return absent;
        const std::uint64_t v = (pixel & mask) >> shift;
        // Adding half of max rounds to nearest: 16 of 31 gives (4080 + 15) / 31 = 132. A mask that
        // is not empty has a max of at least 1, so this never divides by zero.
        return int((v * 255 + max / 2) / max);
    }
};

struct Layout {
    std::int64_t width = 0;
    std::int64_t height = 0;  // always positive here
    bool bottom_up = true;
    int bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    std::size_t palette_at = 0;
    std::size_t palette_entry = 4;  // bytes per entry
    std::size_t palette_count = 0;
    std::size_t pixels_at = 0;
    std::size_t stride = 0;
};

// Fills `out` only on success. Only the headers and masks are known to lie within the file
// afterwards; depth, sides, palette and pixel data are still unchecked.
bool ReadLayout(Bytes b, Layout* out) {
    Layout l;
    if (b.size() < kFileHeaderBytes + 4)
        return false;
    const std::uint32_t header = Le32(b, 14);
    if (!KnownHeaderSize(header) || b.size() < kFileHeaderBytes + header)
        return false;
    l.pixels_at = Le32(b, 10);
    // This header has no compression or palette count field, so the defaults stay: uncompressed,
    // and a count of 0 that becomes the full palette below.
    if (header == kCoreHeaderBytes) {
        l.width = Le16(b, 18);
        l.height = Le16(b, 20);
        l.bits = int(Le16(b, 24));
        l.palette_entry = 3;
    } else {
        l.width = std::int32_t(Le32(b, 18));
        // Widened to 64 bits before the sign is dropped, because -2147483648 has no positive
        // counterpart in 32 bits. A negative height means that the top row is stored first.
        const std::int64_t height = std::int32_t(Le32(b, 22));
        l.bottom_up = height > 0;
        l.height = height < 0 ? -height : height;
        l.bits = int(Le16(b, 28));
        l.compression = Le32(b, 30);
        l.palette_count = Le32(b, 46);
    }
    std::size_t after_header = kFileHeaderBytes + header;
    if (l.compression == kBitfields || l.compression == kAlphaBitfields) {
        // A 40-byte header keeps its masks right after it; the longer ones inside.
        const int count = l.compression == kAlphaBitfields || header >= 56 ? 4 : 3;
        const std::size_t masks_at = header == 40 ? after_header : 54;
        if (b.size() < masks_at + 4 * std::size_t(count))
            return false;
        for (int i = 0; i < count; ++i)
            l.masks[i] = Le32(b, masks_at + 4 * std::size_t(i));
        // Here the masks lie between header and palette, moving the palette from 54 to 66 or 70.
        // Longer headers already count them in their size.
        if (header == 40)
            after_header += 4 * std::size_t(count);
    }
    l.palette_at = after_header;
    if (l.bits <= 8) {
        const std::size_t most = std::size_t(1) << l.bits;
        // Zero stands for a full palette, and a larger count is cut so that ReadPalette stays
        // inside its table: at 4 bits both 0 and 300 become 16.
        if (l.palette_count == 0 || l.palette_count > most)
            l.palette_count = most;
    } else {
        l.palette_count = 0;
    }
    *out = l;
    return true;
}

// ReadRow divides by the depth and chooses its branch by it, so this has to pass before any row is
// read. For run-length data it also ties the largest index, 255 or 15, to the palette's size.
bool BitsAllowed(const Layout& l) {
    if (l.compression == kEmbeddedJpeg || l.compression == kEmbeddedPng)
        return true;  // the file inside says
    if (l.compression == kRle8)
        return l.bits == 8;
    if (l.compression == kRle4)
        return l.bits == 4;
    if (l.compression == kRgb)
        return l.bits == 1 || l.bits == 4 || l.bits == 8 || l.bits == 16 || l.bits == 24 ||
               l.bits == 32;
    return l.bits == 16 || l.bits == 32;
}

std::vector<gdi::Pixel> ReadPalette(Bytes b, const Layout& l) {
    // The table has an entry for every index the depth can express, even when the file lists fewer
    // colours; the rest stay black. A pixel's index therefore needs no check. Depths above 8 get
    // one entry that goes unused.
    std::vector<gdi::Pixel> palette(std::size_t(1) << (l.bits <= 8 ? l.bits : 0),
                                    gdi::Rgb(0, 0, 0));
    // The caller must have checked that the palette ends within the file.
    for (std::size_t i = 0; i < l.palette_count; ++i) {
        const std::size_t at = l.palette_at + i * l.palette_entry;
        palette[i] = gdi::Rgb(b[at + 2], b[at + 1], b[at]);
    }
    return palette;
}

void ReadRow(const std::uint8_t* in, gdi::Pixel* out, const Layout& l,
             const std::vector<gdi::Pixel>& palette, const DecodeOptions& options) {
    const auto width = int(l.width);
    if (l.bits <= 8) {
        const int per_byte = 8 / l.bits;
        const unsigned mask = (1u << l.bits) - 1;
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 reads byte 1 with
            // shift 4 and x = 3 reads the same byte with shift 0.
            const int shift = 8 - l.bits * (x % per_byte + 1);
            out[x] = palette[(unsigned(in[x / per_byte]) >> shift) & mask];
        }
    } else if (l.bits == 24) {
        for (int x = 0; x < width; ++x, in += 3)
            out[x] = gdi::Rgb(in[2], in[1], in[0]);
    } else if (l.bits == 32 && l.compression == kRgb) {
        // The fourth byte is skipped, not taken as alpha; only a mask can make a 32-bit pixel
        // transparent.
        for (int x = 0; x < width; ++x, in += 4)
            out[x] = gdi::Rgb(in[2], in[1], in[0]);
    } else {
        const bool rgb16 = l.compression == kRgb;  // 5 bits a channel, top bit unused
        const Channel red(rgb16 ? 0x7C00 : l.masks[0]), green(rgb16 ? 0x03E0 : l.masks[1]),
            blue(rgb16 ? 0x001F : l.masks[2]), alpha(rgb16 ? 0 : l.masks[3]);
        const int bytes = l.bits / 8;
        for (int x = 0; x < width; ++x, in += bytes) {
            const std::uint32_t p = bytes == 2 ? std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8
                                               : std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 |
                                                     std::uint32_t(in[2]) << 16 |
                                                     std::uint32_t(in[3]) << 24;
            // Without an alpha mask a pixel is opaque, while a missing colour mask below counts as
            // 0.
            const int a = alpha.Of(p, 255);
            out[x] = options.keep_alpha
                         ? gdi::Argb(a, red.Of(p, 0), green.Of(p, 0), blue.Of(p, 0))
                         : Over(red.Of(p, 0), green.Of(p, 0), blue.Of(p, 0), a, options.background);
        }
    }
}

}  // namespace

bool BmpReadsVariant(Bytes bytes) {
    Layout l;
    if (!ReadLayout(bytes, &l))
        // Unknown header sizes may be a variant Qt knows; a known one cut short is ours
        // to refuse.
        return bytes.size() >= kFileHeaderBytes + 4 && KnownHeaderSize(Le32(bytes, 14));
    // Any other compression gives false, so Sniff does not report a BMP and Qt may get the file.
    return l.compression == kRgb || l.compression == kBitfields ||
           l.compression == kAlphaBitfields || l.compression == kRle8 || l.compression == kRle4 ||
           l.compression == kEmbeddedJpeg || l.compression == kEmbeddedPng;
}

namespace {

// A JPEG or PNG file in place of the pixel data: decoded as what it is.
core::Result<Picture> Embedded(Bytes bytes, const Layout& l, const DecodeOptions& options) {
    if (l.pixels_at >= bytes.size())
        return Corrupt();
    const Bytes inside = bytes.subspan(l.pixels_at);
    const bool png = l.compression == kEmbeddedPng;
    const bool signed_right = png ? inside.size() > 8 && inside[0] == 0x89 && inside[1] == 'P'
                                  : inside.size() > 3 && inside[0] == 0xFF && inside[1] == 0xD8;
    if (!signed_right)
        return Corrupt(png ? "no PNG inside" : "no JPEG inside");
    // The embedded file brings its own dimensions; the sides in the BMP header are not passed on.
    return png ? Png(inside, options) : Jpeg(inside, options);
}

core::Result<Picture> Rle(Bytes bytes, const Layout& l, const DecodeOptions& options) {
    const std::size_t palette_end = l.palette_at + l.palette_count * l.palette_entry;
    if (palette_end > bytes.size() || l.pixels_at > bytes.size())
        return Corrupt();
    const bmp::RleImage image{bytes.subspan(l.pixels_at), l.bits, int(l.width), int(l.height),
                              l.bottom_up};
    // The first of two walks over the runs: it finds data that ends early and counts the pixels
    // really set, so a small file claiming large sides can be refused before the bitmap is
    // created.
    const core::Result<std::int64_t> held = bmp::CountRlePixels(image);
    if (!held)
        return held.error();
    if (auto filled = CheckFilled(l.width, l.height, held.value()); !filled)
        return filled.error();
    auto pixels = gdi::Bitmap::Create(int(l.width), int(l.height));
    if (!pixels)
        return pixels.error();
    // What no run sets is transparent: kept so, or showing the background.
    pixels->Fill(Unset(options));
    // DecodeRle reports no failure; it relies on the count above having walked the same data to
    // its end.
    bmp::DecodeRle(image, ReadPalette(bytes, l), pixels.value());
    if (options.keep_alpha)
        FinishAlpha(pixels.value(), options);
    return MakeUpright(std::move(pixels.value()), 1, int(l.width), int(l.height));
}

}  // namespace

core::Result<Picture> Bmp(Bytes bytes, const DecodeOptions& options) {
    Layout l;
    if (!ReadLayout(bytes, &l))
        return Corrupt();
    if (!BitsAllowed(l))
        return Unsupported("BMP");
    // Must come before the casts to int and the stride and size products further down, which rely
    // on limited sides.
    if (auto size = CheckSize(l.width, l.height); !size)
        return size.error();
    if (l.compression == kEmbeddedJpeg || l.compression == kEmbeddedPng)
        return Embedded(bytes, l, options);
    if (l.compression == kRle8 || l.compression == kRle4)
        return Rle(bytes, l, options);
    // Rows are padded to whole 32-bit words; the sides are limited, so nothing overflows.
    l.stride = std::size_t((l.width * l.bits + 31) / 32 * 4);
    const std::size_t palette_end = l.palette_at + l.palette_count * l.palette_entry;
    // The offset is tested before the subtraction, which is unsigned and would wrap around. Every
    // row must be there in full, padding included; a file cut short is refused, not decoded in
    // part.
    if (palette_end > bytes.size() || l.pixels_at > bytes.size() ||
        bytes.size() - l.pixels_at < l.stride * std::size_t(l.height))
        return Corrupt();

    auto pixels = gdi::Bitmap::Create(int(l.width), int(l.height));
    if (!pixels)
        return pixels.error();
    const std::vector<gdi::Pixel> palette = ReadPalette(bytes, l);
    for (std::int64_t y = 0; y < l.height; ++y) {
        // Rows are written from the top down, so a bottom-up picture of 3 rows takes stored row 2
        // first.
        const std::int64_t stored = l.bottom_up ? l.height - 1 - y : y;
        ReadRow(bytes.data() + l.pixels_at + std::size_t(stored) * l.stride, pixels->row(int(y)), l,
                palette, options);
    }
    if (options.keep_alpha)
        FinishAlpha(pixels.value(), options);
    return MakeUpright(std::move(pixels.value()), 1, int(l.width), int(l.height));
}

}  // namespace codecs::decode
