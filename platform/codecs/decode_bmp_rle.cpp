#include "platform/codecs/decode_bmp_rle.h"

#include <algorithm>

#include "platform/codecs/decode_support.h"

namespace codecs::decode::bmp {

namespace {

// One walk over the runs; `set(x, y, index)` is called for every pixel inside the image.
// False when the data ends before the end-of-bitmap mark while rows are still to come.
template <class Set>
bool Walk(const RleImage& image, Set set) {
    const Bytes d = image.data;
    std::size_t at = 0;
    std::int64_t x = 0, y = 0;  // y counts rows in file order
    const auto put = [&](int index) {
        if (x < image.width && y < image.height)
            set(int(x), int(y), index);
        ++x;
    };
    // The data may end without its marks once the last row is full.
    const auto ended = [&] { return y == image.height - 1 && x >= image.width; };
    while (y < image.height) {
        if (d.size() - at < 2)
            return ended();
        const int count = d[at], value = d[at + 1];
        at += 2;
        if (count > 0) {
            // Only the part inside the row is walked: runs past its end set nothing.
            const int inside = int(std::clamp<std::int64_t>(image.width - x, 0, count));
            for (int i = 0; i < inside; ++i)
                put(image.bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
            x += count - inside;
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // jump right and down
            if (d.size() - at < 2)
                return false;
            x += d[at];
            y += d[at + 1];
            at += 2;
        } else {  // `value` pixels as they are, padded to a 16-bit boundary
            const std::size_t bytes =
                image.bits == 8 ? std::size_t(value) : std::size_t(value + 1) / 2;
            const std::size_t padded = (bytes + 1) / 2 * 2;
            if (d.size() - at < padded)
                return false;
            for (int i = 0; i < value; ++i) {
                const std::uint8_t b =
                    d[at + (image.bits == 8 ? std::size_t(i) : std::size_t(i / 2))];
                put(image.bits == 8 ? b : (i % 2 == 0 ? b >> 4 : b & 0x0F));
            }
            at += padded;
        }
    }
    return true;  // every row given; writers may leave the final mark out
}

}  // namespace

core::Result<std::int64_t> CountRlePixels(const RleImage& image) {
    std::int64_t held = 0;
    if (!Walk(image, [&held](int, int, int) { ++held; }))
        return Corrupt("RLE data ends early");
    return held;
}

void DecodeRle(const RleImage& image, const std::vector<gdi::Pixel>& palette, gdi::Bitmap& pixels) {
    (void)Walk(image, [&](int x, int y, int index) {
        const int row = image.bottom_up ? image.height - 1 - y : y;
        pixels.row(row)[x] = palette[std::size_t(index)];
    });
}

}  // namespace codecs::decode::bmp
