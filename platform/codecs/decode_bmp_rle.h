#pragma once

#include <cstdint>
#include <vector>

#include "core/result.h"
#include "platform/codecs/decode_formats.h"

// BMP's run-length compressions, RLE8 and RLE4.
namespace codecs::decode::bmp {

struct RleImage {
    Bytes data;    // from the pixel data's start to the end of the file
    int bits = 8;  // 8 or 4
    int width = 0;
    int height = 0;
    bool bottom_up = true;
};

// Walks the runs without writing anything: the pixels they set (what the file holds), or
// a refusal when the data ends before the end-of-bitmap mark and before the last row.
core::Result<std::int64_t> CountRlePixels(const RleImage& image);

// Writes the runs into `pixels` (the image's size); pixels that no run sets (skipped by a
// jump, left at a line's or the bitmap's early end) keep what `pixels` held.
void DecodeRle(const RleImage& image, const std::vector<gdi::Pixel>& palette, gdi::Bitmap& pixels);

}  // namespace codecs::decode::bmp
