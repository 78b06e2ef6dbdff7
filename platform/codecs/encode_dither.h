#pragma once

#include <cstdint>
#include <span>

#include "core/result.h"
#include "platform/codecs/encode_quantize.h"
#include "platform/gdi/bitmap.h"

namespace codecs::encode {

// Maps every pixel onto the nearest colour of `palette` (its first `colours` entries), with
// Floyd–Steinberg error diffusion along serpentine rows, into `indices` (one byte a pixel,
// rows exactly `width` apart). The picture is dithered in bands of rows side by side on the
// shared workers; each band starts with no error carried in, and the cut depends on the
// picture alone, so the result is the same on any number of cores. False when memory ran
// out.
// Moves each entry of `palette` to the mean of the pixels nearest to it (one step of
// k-means over rows spread across the whole picture, where the palette was chosen from a
// sample), in bands on
// the shared workers. Entries no pixel is nearest to stay. False when memory ran out.
bool RefinePalette(gdi::ConstBitmapView pixels, std::span<PaletteColour> palette);

bool DitherToPalette(gdi::ConstBitmapView pixels, std::span<const PaletteColour> palette,
                     std::span<std::uint8_t> indices);

}  // namespace codecs::encode
