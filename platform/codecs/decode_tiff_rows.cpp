/*
 * Turns a TIFF page into 32-bit pixels one scanline at a time. ReadShape is the single judge of
 * what can be read: the questions callers may ask beforehand and ReadRows itself go through it, so
 * their answers agree. ReadRows then loads the palette if the page has one, checks the row size,
 * and hands each scanline to ConvertRow, which picks samples, scales them to 8 bits and packs
 * them. The handle must stay on the wanted page throughout, since tags and scanlines come from its
 * current directory.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/codecs/decode_support.h"
#include "platform/codecs/decode_tiff_parts.h"

namespace codecs::decode::tiff {

namespace {

// The page's shape as far as the row reader needs it.
struct Shape {
    std::uint16_t bits = 1;
    std::uint16_t samples = 1;
    std::uint16_t photometric = 0;
    int colours = 1;         // samples that carry colour: 1, 3, or 4 for CMYK
    int alpha = -1;          // the sample that carries alpha, or -1
    bool associated = true;  // alpha already multiplied into the colour
};

// Fills `out` on success and leaves it untouched on a false return. Photometric is asked for
// without a default, so a page lacking it is refused, while the tags read with
// TIFFGetFieldDefaulted fall back to libtiff's defaults.
bool ReadShape(TIFF* tiff, Shape* out) {
    Shape s;
    std::uint16_t planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT, compression = 0;
    if (TIFFIsTiled(tiff) || !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &s.photometric))
        return false;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &s.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &s.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (planar != PLANARCONFIG_CONTIG || format != SAMPLEFORMAT_UINT ||
        compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG)
        return false;
    switch (s.photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
            // Widths SampleAt can pick out: 16-bit words, whole bytes, or 1, 2 and 4 bits, which
            // never straddle two bytes.
            if (s.bits != 1 && s.bits != 2 && s.bits != 4 && s.bits != 8 && s.bits != 16)
                return false;
            break;
        case PHOTOMETRIC_PALETTE:
            // No 16 here: the sample is an index, and ReadPalette makes 1 << bits entries for it.
            if (s.bits != 1 && s.bits != 2 && s.bits != 4 && s.bits != 8)
                return false;
            break;
        case PHOTOMETRIC_RGB:
            if ((s.bits != 8 && s.bits != 16) || s.samples < 3)
                return false;
            s.colours = 3;
            break;
        case PHOTOMETRIC_SEPARATED: {
            // libtiff's RGBA image reads 8-bit inks only; print work is often 16-bit.
            std::uint16_t inks = INKSET_CMYK;
            TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inks);
            if (inks != INKSET_CMYK || (s.bits != 8 && s.bits != 16) || s.samples < 4)
                return false;
            s.colours = 4;
            break;
        }
        default:
            return false;
    }
    if (s.samples < s.colours)
        return false;
    std::uint16_t extra_count = 0;
    std::uint16_t* extra = nullptr;
    // Extra samples follow the colour, so the first sits at index `colours`: 1 for grey, 3 for
    // RGB, 4 for CMYK. If it is of another kind than alpha, `alpha` stays -1 and the page counts
    // as opaque.
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra) && extra_count > 0 &&
        s.samples > s.colours) {
        if (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA) {
            s.alpha = s.colours;
            s.associated = extra[0] == EXTRASAMPLE_ASSOCALPHA;
        }
    } else if (s.photometric == PHOTOMETRIC_RGB && s.samples == 4) {
        // libtiff's own reading of an RGB page with a fourth sample and no ExtraSamples.
        s.alpha = 3;
    }
    *out = s;
    return true;
}

// A sample of `bits` scaled to 0..255, rounded as libtiff's RGBA image does.
int To8(std::uint32_t value, int bits) {
    if (bits == 8)
        return int(value);
    // Adding half of `max` rounds to nearest: a 4-bit 7 gives (1785 + 7) / 15 = 119. At 16 bits
    // the product is at most 65535 × 255, which fits in 32 bits.
    const std::uint32_t max = (1u << bits) - 1;
    return int((value * 255 + max / 2) / max);
}

// `index` counts samples from the start of the row, not pixels or bytes.
std::uint32_t SampleAt(const std::uint8_t* row, std::size_t index, int bits) {
    if (bits == 16) {
        std::uint16_t value = 0;  // in the machine's order: libtiff has swapped the bytes
        std::memcpy(&value, row + 2 * index, 2);
        return value;
    }
    if (bits == 8)
        return row[index];
    // Small samples are packed from the high bit down: at 2 bits, index 5 starts at bit 10, so it
    // is byte 1 shifted right by 8 - 2 - 2 = 4 and masked with 3.
    const std::size_t bit = index * std::size_t(bits);
    return (row[bit / 8] >> (8 - bits - int(bit % 8))) & ((1u << bits) - 1);
}

// libtiff's packing: R in the low byte, then G, B and A.
constexpr std::uint32_t Pack(int r, int g, int b, int a) {
    return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 |
           std::uint32_t(a) << 24;
}

// Rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. Alpha 255 returns the colour
// unchanged.
int Premultiply(int c, int a) {
    return (c * a + 127) / 255;
}

// The palette as 8-bit colours; a map whose entries all fit in 8 bits was written that
// way by mistake, and libtiff reads it so too.
bool ReadPalette(TIFF* tiff, int bits, std::vector<std::uint32_t>* out) {
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue))
        return false;
    const std::size_t count = std::size_t(1) << bits;
    bool eight_bit = true;
    for (std::size_t i = 0; i < count; ++i)
        eight_bit = eight_bit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    // One entry of 256 or more in any channel makes the whole map 16-bit, and then the high byte
    // is kept: 0x80FF gives 128.
    const auto scale = [eight_bit](std::uint16_t v) { return eight_bit ? int(v) : int(v >> 8); };
    out->resize(count);
    for (std::size_t i = 0; i < count; ++i)
        (*out)[i] = Pack(scale(red[i]), scale(green[i]), scale(blue[i]), 255);
    return true;
}

// `in` must hold width × samples × bits, rounded up to bytes, which ReadRows checks beforehand;
// `palette` must be filled for a palette page.
void ConvertRow(const std::uint8_t* in, std::uint32_t* out, int width, const Shape& s,
                const std::vector<std::uint32_t>& palette, bool keep_inks) {
    for (int x = 0; x < width; ++x) {
        const std::size_t first = std::size_t(x) * s.samples;
        int a = s.alpha < 0 ? 255 : To8(SampleAt(in, first + std::size_t(s.alpha), s.bits), s.bits);
        std::uint32_t pixel = 0;
        if (s.photometric == PHOTOMETRIC_PALETTE) {
            // Entries are packed opaque, so an alpha sample beside the index has no effect on the
            // pixel.
            pixel = palette[SampleAt(in, first, s.bits)];
            a = 255;
        } else if (s.colours == 4 && keep_inks) {
            pixel = Pack(To8(SampleAt(in, first, s.bits), s.bits),
                         To8(SampleAt(in, first + 1, s.bits), s.bits),
                         To8(SampleAt(in, first + 2, s.bits), s.bits),
                         To8(SampleAt(in, first + 3, s.bits), s.bits));
        } else if (s.colours == 4) {
            // As libtiff's RGBA image turns inks into light: each colour by its ink and K.
            const int k = 255 - To8(SampleAt(in, first + 3, s.bits), s.bits);
            // `k` is the light that black lets through, and the division truncates: C = 51 and K =
            // 55 give 200 × 204 / 255 = 160.
            int r = k * (255 - To8(SampleAt(in, first, s.bits), s.bits)) / 255;
            int g = k * (255 - To8(SampleAt(in, first + 1, s.bits), s.bits)) / 255;
            int b = k * (255 - To8(SampleAt(in, first + 2, s.bits), s.bits)) / 255;
            if (!s.associated) {
                r = Premultiply(r, a);
                g = Premultiply(g, a);
                b = Premultiply(b, a);
            }
            pixel = Pack(r, g, b, a);
        } else if (s.colours == 1) {
            int v = To8(SampleAt(in, first, s.bits), s.bits);
            // Inverted before the multiplication by alpha: the other way round, a fully
            // transparent sample would end as 255 instead of 0.
            if (s.photometric == PHOTOMETRIC_MINISWHITE)
                v = 255 - v;
            if (!s.associated)
                v = Premultiply(v, a);
            pixel = Pack(v, v, v, a);
        } else {
            int r = To8(SampleAt(in, first, s.bits), s.bits);
            int g = To8(SampleAt(in, first + 1, s.bits), s.bits);
            int b = To8(SampleAt(in, first + 2, s.bits), s.bits);
            if (!s.associated) {
                r = Premultiply(r, a);
                g = Premultiply(g, a);
                b = Premultiply(b, a);
            }
            pixel = Pack(r, g, b, a);
        }
        out[x] = pixel;
    }
}

}  // namespace

bool RowsReadable(TIFF* tiff) {
    Shape shape;
    return ReadShape(tiff, &shape);
}

// Kept inks put K in the byte that otherwise holds alpha, so a page with both could not keep them
// without losing one.
bool OpaqueInks(TIFF* tiff) {
    Shape shape;
    return ReadShape(tiff, &shape) && shape.colours == 4 && shape.alpha < 0;
}

core::Status ReadRows(TIFF* tiff, gdi::Bitmap& pixels, const Diagnostics& diagnostics,
                      bool keep_inks) {
    Shape shape;
    if (!ReadShape(tiff, &shape))
        return Unsupported("TIFF");
    std::vector<std::uint32_t> palette;
    if (shape.photometric == PHOTOMETRIC_PALETTE && !ReadPalette(tiff, shape.bits, &palette))
        return Corrupt(diagnostics.first_error);
    const tmsize_t row_bytes = TIFFScanlineSize(tiff);
    // ConvertRow has no bounds check of its own, so a short row must stop here. Worked out in 64
    // bits: 10 pixels of one 1-bit sample need (10 + 7) / 8 = 2 bytes. A row size of 0, libtiff's
    // answer when it cannot compute one, is refused too.
    const std::int64_t needed = (std::int64_t(pixels.width()) * shape.samples * shape.bits + 7) / 8;
    if (row_bytes < needed)
        return Corrupt(diagnostics.first_error);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(row_bytes));
    for (int y = 0; y < pixels.height(); ++y) {
        // libtiff can report an error and still return a row, so `failed` is looked at after each
        // read. Rows converted before a failure stay in `pixels`. Reading in ascending order
        // matters for compressed strips, which decode forward.
        if (TIFFReadScanline(tiff, row.data(), std::uint32_t(y), 0) < 0 || diagnostics.failed)
            return Corrupt(diagnostics.first_error);
        ConvertRow(row.data(), pixels.row(y), pixels.width(), shape, palette, keep_inks);
    }
    return core::Status::Ok();
}

}  // namespace codecs::decode::tiff
