#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/result.h"
#include "platform/codecs/encode_sink.h"
#include "platform/gdi/bitmap.h"

// One encoder per format, each with that format's default settings. They expect a view
// that EncodeToMemory has already checked: pixels present, both sides at least 1, a
// stride of at least the width, and a size within core::limits. Each puts its file into
// the sink as it goes, so that no more than a bounded piece of it is ever held; when the
// sink refuses bytes, the encoder stops with a failure (the sink knows the reason).
namespace codecs::encode {

using Bytes = std::vector<std::uint8_t>;

core::Status Bmp(gdi::ConstBitmapView pixels, Sink& out);
core::Status Jpeg(gdi::ConstBitmapView pixels, Sink& out);
core::Status Gif(gdi::ConstBitmapView pixels, Sink& out);
core::Status Tiff(gdi::ConstBitmapView pixels, Sink& out);
core::Status Png(gdi::ConstBitmapView pixels, Sink& out);

// What an encoder answers when the sink refused its bytes.
core::Error SinkRefused();

// PNG's row filters, as a set of those each row may choose from.
enum PngFilter : int {
    kPngNone = 0x08,
    kPngSub = 0x10,
    kPngUp = 0x20,
    kPngAverage = 0x40,
    kPngPaeth = 0x80,
};

// The tunable knobs behind the defaults, open so the benchmarks can weigh them.
struct PngSettings {
    // zlib level, 1 (fast) to 9 (small). At 800 × 600 on a photo with these filters (two
    // bands, so two cores), level 2 takes 18 ms for 610 KB; level 3, 32 ms for 579 KB;
    // level 6, 117 ms for 545 KB.
    int level = 2;
    // Sub or Up, picked per row: 2 % larger than trying all five filters and an eighth
    // faster; unfiltered, that photo takes 980 KB.
    int filters = kPngSub | kPngUp;
    // zlib strategy: 0 default, 1 filtered, 3 run-length only (fast, but 10 % larger).
    int strategy = 0;
};
core::Status PngWith(gdi::ConstBitmapView pixels, const PngSettings& settings, Sink& out);
// `speed` is libimagequant's, 1 (best palette) to 10 (fastest).
core::Status GifWith(gdi::ConstBitmapView pixels, int speed, Sink& out);
// Pixels per band of the JPEG writer, in bytes of the picture (4 a pixel), rounded to
// whole multiples of 128 rows. A picture of a single band (an output of 800 × 600 or
// less) is written serially with no restart markers; 0 writes any picture so.
constexpr std::size_t kJpegBandBytes = std::size_t(2) << 20;
core::Status JpegWith(gdi::ConstBitmapView pixels, std::size_t band_bytes, Sink& out);
// `predictor` turns on horizontal differencing before LZW.
core::Status TiffWith(gdi::ConstBitmapView pixels, bool predictor, Sink& out);

}  // namespace codecs::encode
