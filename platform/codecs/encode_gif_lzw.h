#pragma once

#include <cstdint>
#include <span>
#include <vector>

// GIF's LZW coding of a picture's palette indices, done by bands on the shared workers.
namespace codecs::encode {

// The image data that follows an image descriptor: the minimum code size, the codes in
// sub-blocks of at most 255 bytes, and the empty block that ends them. Every index must be
// below 1 << `min_code_size` (2 to 8). Each band is coded from a fresh table, and the
// bands are joined with clear codes, so any decoder reads one ordinary stream; the cut
// depends on the number of pixels alone. Throws std::bad_alloc when memory runs out.
std::vector<std::uint8_t> LzwImageData(std::span<const std::uint8_t> indices, int min_code_size);

}  // namespace codecs::encode
