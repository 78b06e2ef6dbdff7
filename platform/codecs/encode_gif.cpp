#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "platform/codecs/encode_bands.h"
#include "platform/codecs/encode_dither.h"
#include "platform/codecs/encode_formats.h"
#include "platform/codecs/encode_gif_lzw.h"
#include "platform/codecs/encode_quantize.h"
#include "platform/codecs/encode_rows.h"

// A GIF89a of one image with a global palette (and one transparent entry for a picture
// with transparency); the palette is chosen by libimagequant and
// the pixels dithered and LZW-coded by bands on several cores, each band's codes put into
// the file as soon as it and the bands before it are done.
namespace codecs::encode {

namespace {

// libimagequant's speed only sets how hard it works on the palette, which it chooses from
// a sample of at most 60,000 pixels, so its cost does not grow with the picture. On the
// 800 × 600 photo of bench/micro_encoders.cpp, speed 8 takes 65 ms for a mean error of 3.22
// levels after dithering, speed 7 131 ms for 3.14, speed 4 343 ms for 3.09; 9 and 10 give
// the same palette as 8.
constexpr int kDefaultSpeed = 8;

void PutLe16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

// Below this alpha a pixel takes the transparent entry; from it up, it is drawn over white.
constexpr int kOpaqueFrom = 128;

// The header, the global colour table, the transparent entry's graphic control (when
// `transparent` is an entry) and the image descriptor.
std::vector<std::uint8_t> Head(gdi::ConstBitmapView pixels, const Palette256& palette,
                               int table_bits, int transparent) {
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    PutLe16(out, pixels.width);
    PutLe16(out, pixels.height);
    // A global table, 8 bits of colour resolution, the table's size; background 0, no
    // aspect ratio.
    out.insert(out.end(), {std::uint8_t(0xF0 | (table_bits - 1)), 0, 0});
    for (int i = 0; i < 1 << table_bits; ++i) {
        // The transparent entry is white for a viewer that shows it anyway.
        const PaletteColour colour = i < palette.colours ? palette.palette[std::size_t(i)]
                                     : i == transparent  ? PaletteColour{255, 255, 255}
                                                         : PaletteColour{};
        out.insert(out.end(), {colour.red, colour.green, colour.blue});
    }
    if (transparent >= 0)  // no disposal, no delay, a transparent index
        out.insert(out.end(), {0x21, 0xF9, 0x04, 0x01, 0, 0, std::uint8_t(transparent), 0});
    // The image: at the origin, the screen's size, no local table, not interlaced.
    out.push_back(0x2C);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, pixels.width);
    PutLe16(out, pixels.height);
    out.push_back(0);
    return out;
}

core::Error OutOfMemory() {
    return core::Fail(core::Failure::OutOfMemory, "Не удалось записать GIF: не хватило памяти");
}

}  // namespace

core::Status GifWith(gdi::ConstBitmapView pixels, int speed, Sink& out) {
    // A picture with transparency: its colours over white are chosen and dithered, from a
    // copy, and the pixels less than half opaque then take the one transparent entry.
    const bool alpha = gdi::HasTransparency(pixels);
    std::optional<gdi::Bitmap> flat;
    if (alpha) {
        core::Result<gdi::Bitmap> made = gdi::Bitmap::Create(pixels.width, pixels.height);
        if (!made)
            return made.error();
        for (int y = 0; y < pixels.height; ++y)
            RowOverWhite(RowOf(pixels, y), made->row(y));
        flat = std::move(made.value());
    }
    const gdi::ConstBitmapView colours = alpha ? flat->view() : pixels;
    core::Result<Palette256> chosen = ChoosePalette256(colours, speed, alpha ? 255 : 256);
    if (!chosen)
        return chosen.error();
    const Palette256& palette = chosen.value();
    const int transparent = alpha ? palette.colours : -1;
    // The colour table holds a power of two entries; unused ones stay black.
    int table_bits = 1;
    while ((1 << table_bits) < palette.colours + (alpha ? 1 : 0))
        ++table_bits;
    const int min_code_size = std::max(2, table_bits);

    PaletteDitherer ditherer(colours,
                             std::span(palette.palette.data(), std::size_t(palette.colours)));
    if (!ditherer.Prepare())
        return OutOfMemory();
    const RowBands& bands = ditherer.bands();
    std::vector<LzwBand> coded(std::size_t(bands.count()));
    // Each band is dithered into indices of its own, coded, and its indices let go.
    auto work = [&](int band) {
        std::vector<std::uint8_t> indices(std::size_t(bands.end(band) - bands.first(band)) *
                                          std::size_t(pixels.width));
        ditherer.Band(band, indices.data());
        if (alpha)
            for (int y = bands.first(band); y < bands.end(band); ++y) {
                const gdi::Pixel* row = pixels.row(y);
                std::uint8_t* at =
                    indices.data() + std::size_t(y - bands.first(band)) * std::size_t(pixels.width);
                for (int x = 0; x < pixels.width; ++x)
                    if (gdi::AlphaOf(row[x]) < kOpaqueFrom)
                        at[x] = std::uint8_t(transparent);
            }
        coded[std::size_t(band)] = LzwCode(indices, min_code_size);
    };
    LzwJoiner joiner(min_code_size, out);
    bool refused = !out.Put(Head(pixels, palette, table_bits, transparent)) || !joiner.Start();
    auto deliver = [&](int band) {
        if (!refused)
            refused = !joiner.Add(coded[std::size_t(band)], band + 1 == bands.count());
        std::vector<std::uint8_t>().swap(coded[std::size_t(band)].bytes);
    };
    if (refused)
        return SinkRefused();
    if (!RunBandsInOrder(bands.count(), work, deliver))
        return OutOfMemory();
    if (refused || !joiner.Finish() || !out.Put({0x3B}))
        return SinkRefused();
    return core::Status::Ok();
}

core::Status Gif(gdi::ConstBitmapView pixels, Sink& out) {
    return GifWith(pixels, kDefaultSpeed, out);
}

}  // namespace codecs::encode
