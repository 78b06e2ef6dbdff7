#pragma once

#include <cstdint>
#include <span>

#include "core/result.h"
#include "platform/codecs/codecs.h"
#include "platform/gdi/bitmap.h"

// EXIF orientation: how the stored pixels must be turned to stand upright.
namespace codecs::decode {

// The orientation tag (1 to 8) of an EXIF block, given either with its "Exif\0\0"
// prefix (as in a JPEG APP1 segment) or as the bare TIFF structure (PNG, WebP); 1 when
// the block has no such tag or cannot be read.
int ExifOrientation(std::span<const std::uint8_t> exif);

// Orientations 5 to 8 turn the picture a quarter, so width and height trade places.
constexpr bool SwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

// Makes the picture from stored (not yet upright) pixels: turns them upright and sets the
// full upright size from the stored full size `stored_width` × `stored_height`, which is
// larger than the pixels when they were decoded at a reduced scale.
core::Result<Picture> MakeUpright(gdi::Bitmap stored, int orientation, int stored_width,
                                  int stored_height);

}  // namespace codecs::decode
