#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/codecs/encode_formats.h"
#include "platform/codecs/encode_gif_lzw.h"
#include "platform/codecs/encode_quantize.h"

// A GIF89a of one image with a global palette; the palette is chosen by libimagequant and
// the pixels dithered and LZW-coded by bands on several cores.
namespace codecs::encode {

namespace {

// libimagequant's speed only sets how hard it works on the palette, which it chooses from
// a sample of at most 60,000 pixels, so its cost does not grow with the picture. On the
// 800 × 600 photo of bench/micro_encoders.cpp, speed 8 takes 65 ms for a mean error of 3.22
// levels after dithering, speed 7 131 ms for 3.14, speed 4 343 ms for 3.09; 9 and 10 give
// the same palette as 8.
constexpr int kDefaultSpeed = 8;

void PutLe16(Bytes& out, int value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

}  // namespace

core::Result<Bytes> GifWith(gdi::ConstBitmapView pixels, int speed) {
    core::Result<IndexedPicture> quantized = QuantizeTo256(pixels, speed);
    if (!quantized)
        return quantized.error();
    const IndexedPicture& picture = quantized.value();
    // The colour table holds a power of two entries; unused ones stay black.
    int table_bits = 1;
    while ((1 << table_bits) < picture.colours)
        ++table_bits;

    Bytes out;
    try {
        const Bytes data = LzwImageData(picture.indices, std::max(2, table_bits));
        out.reserve(13 + 3 * (std::size_t(1) << table_bits) + 10 + data.size() + 1);
        out.insert(out.end(), {'G', 'I', 'F', '8', '9', 'a'});
        PutLe16(out, pixels.width);
        PutLe16(out, pixels.height);
        // A global table, 8 bits of colour resolution, the table's size; background 0, no
        // aspect ratio.
        out.insert(out.end(), {std::uint8_t(0xF0 | (table_bits - 1)), 0, 0});
        for (int i = 0; i < 1 << table_bits; ++i) {
            const PaletteColour colour =
                i < picture.colours ? picture.palette[std::size_t(i)] : PaletteColour{};
            out.insert(out.end(), {colour.red, colour.green, colour.blue});
        }
        // The image: at the origin, the screen's size, no local table, not interlaced.
        out.push_back(0x2C);
        PutLe16(out, 0);
        PutLe16(out, 0);
        PutLe16(out, pixels.width);
        PutLe16(out, pixels.height);
        out.push_back(0);
        out.insert(out.end(), data.begin(), data.end());
        out.push_back(0x3B);
    } catch (const std::bad_alloc&) {
        return core::Fail("Не удалось записать GIF: не хватило памяти");
    }
    return out;
}

core::Result<Bytes> Gif(gdi::ConstBitmapView pixels) {
    return GifWith(pixels, kDefaultSpeed);
}

}  // namespace codecs::encode
