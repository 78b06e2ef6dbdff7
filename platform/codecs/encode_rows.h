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

inline std::span<const gdi::Pixel> RowOf(gdi::ConstBitmapView pixels, int y) {
    return {pixels.row(y), std::size_t(pixels.width)};
}

}  // namespace codecs::encode
