#pragma once

#include <cstdint>
#include <vector>

#include "core/result.h"
#include "platform/gdi/bitmap.h"

// One encoder per format, each with that format's default settings. They expect a view
// that EncodeToMemory has already checked: pixels present, both sides at least 1, a
// stride of at least the width, and a size within core::limits.
namespace codecs::encode {

using Bytes = std::vector<std::uint8_t>;

core::Result<Bytes> Bmp(gdi::ConstBitmapView pixels);
core::Result<Bytes> Jpeg(gdi::ConstBitmapView pixels);
core::Result<Bytes> Gif(gdi::ConstBitmapView pixels);
core::Result<Bytes> Tiff(gdi::ConstBitmapView pixels);
core::Result<Bytes> Png(gdi::ConstBitmapView pixels);

// The tunable knobs behind the defaults, open so the benchmarks can weigh them.
struct PngSettings {
    // zlib level, 1 (fast) to 9 (small). At 800 × 600 on a photo, level 3 takes 76 ms for
    // 562 KB; level 6, 272 ms for 530 KB; level 9, 430 ms for 515 KB.
    int level = 3;
    // SPNG_FILTER_CHOICE_ALL: the filter of each row is picked adaptively, which keeps that
    // photo at 562 KB against 978 KB unfiltered.
    int filters = 0xF8;
};
core::Result<Bytes> PngWith(gdi::ConstBitmapView pixels, const PngSettings& settings);
// `speed` is libimagequant's, 1 (best palette) to 10 (fastest).
core::Result<Bytes> GifWith(gdi::ConstBitmapView pixels, int speed);
// `predictor` turns on horizontal differencing before LZW.
core::Result<Bytes> TiffWith(gdi::ConstBitmapView pixels, bool predictor);

}  // namespace codecs::encode
