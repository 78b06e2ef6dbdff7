#pragma once

#include <cstdint>
#include <span>

#include "platform/gdi/bitmap.h"

namespace codecs::encode {

// Writes one row of pixels as R, G, B bytes; `out` holds at least 3 × `row.size()` bytes.
inline void RowToRgb(std::span<const gdi::Pixel> row, std::uint8_t* out) {
    for (const gdi::Pixel p : row) {
        out[0] = std::uint8_t(p >> 16);
        out[1] = std::uint8_t(p >> 8);
        out[2] = std::uint8_t(p);
        out += 3;
    }
}

// The same in B, G, R order, as BMP stores it.
inline void RowToBgr(std::span<const gdi::Pixel> row, std::uint8_t* out) {
    for (const gdi::Pixel p : row) {
        out[0] = std::uint8_t(p);
        out[1] = std::uint8_t(p >> 8);
        out[2] = std::uint8_t(p >> 16);
        out += 3;
    }
}

// Straight R, G, B, A bytes, as PNG and TIFF store alpha; `out` holds 4 × `row.size()`.
inline void RowToRgba(std::span<const gdi::Pixel> row, std::uint8_t* out) {
    for (const gdi::Pixel p : row) {
        out[0] = std::uint8_t(p >> 16);
        out[1] = std::uint8_t(p >> 8);
        out[2] = std::uint8_t(p);
        out[3] = std::uint8_t(p >> 24);
        out += 4;
    }
}

// A pixel with straight alpha over white, opaque: what a format without alpha shows.
constexpr gdi::Pixel OverWhite(gdi::Pixel p) {
    const int a = gdi::AlphaOf(p);
    auto channel = [a](int c) { return (a * c + (255 - a) * 255 + 127) / 255; };
    return gdi::Rgb(channel(gdi::RedOf(p)), channel(gdi::GreenOf(p)), channel(gdi::BlueOf(p)));
}

// A row of a picture with alpha over white, into `out` (as many pixels).
inline void RowOverWhite(std::span<const gdi::Pixel> row, gdi::Pixel* out) {
    for (const gdi::Pixel p : row)
        *out++ = OverWhite(p);
}

inline std::span<const gdi::Pixel> RowOf(gdi::ConstBitmapView pixels, int y) {
    return {pixels.row(y), std::size_t(pixels.width)};
}

}  // namespace codecs::encode
