#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/result.h"
#include "platform/gdi/bitmap.h"

// The palette choice behind the GIF writer, which need not know the palette library's API.
namespace codecs::encode {

struct PaletteColour {
    std::uint8_t red = 0, green = 0, blue = 0;
};

// A picture reduced to at most 256 colours: one palette index per pixel, rows top-down
// and exactly `width` apart.
struct IndexedPicture {
    std::array<PaletteColour, 256> palette{};
    int colours = 0;  // entries of `palette` in use, 1 to 256
    std::vector<std::uint8_t> indices;
};

// Chooses a palette of at most 256 colours with libimagequant and maps the pixels onto it
// with full Floyd–Steinberg dithering by bands on the shared workers. `speed` as
// libimagequant's: 1 (best palette) to 10 (fastest).
core::Result<IndexedPicture> QuantizeTo256(gdi::ConstBitmapView pixels, int speed);

}  // namespace codecs::encode
