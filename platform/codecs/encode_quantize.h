#pragma once

#include <array>
#include <cstdint>

#include "core/result.h"
#include "platform/gdi/bitmap.h"

// The palette choice behind the GIF writer, which need not know the palette library's API.
namespace codecs::encode {

struct PaletteColour {
    std::uint8_t red = 0, green = 0, blue = 0;
};

struct Palette256 {
    std::array<PaletteColour, 256> palette{};
    int colours = 0;  // entries of `palette` in use, 1 to 256
};

// Chooses a palette of at most 256 colours for the picture: exactly its colours when it
// has no more, else libimagequant's choice, refined over the whole picture. `speed` as
// libimagequant's: 1 (best palette) to 10 (fastest). The pixels are mapped onto it by a
// PaletteDitherer, which leaves a picture of the palette's own colours as it is. At most
// `max_colours` (up to 256) entries, so that a GIF can keep one for transparency.
core::Result<Palette256> ChoosePalette256(gdi::ConstBitmapView pixels, int speed,
                                          int max_colours = 256);

}  // namespace codecs::encode
