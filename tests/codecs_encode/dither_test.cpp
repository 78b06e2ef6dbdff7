// The palette mapping behind the GIF writer, on pictures made only of palette colours,
// where dithering has no error to spread: every pixel must map to its own entry, whether
// the picture is small enough to search every entry or large enough for the cell table.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/codecs/encode_dither.h"

namespace {

using codecs::encode::PaletteColour;

// 256 distinct colours scattered over the cube, some of them close neighbours.
std::array<PaletteColour, 256> Palette() {
    std::array<PaletteColour, 256> palette{};
    for (int i = 0; i < 256; ++i)
        palette[std::size_t(i)] = {std::uint8_t(i * 37 % 256), std::uint8_t(i * 101 % 256),
                                   std::uint8_t(i % 2 == 0 ? i : 255 - i)};
    palette[255] = {palette[254].red, palette[254].green, std::uint8_t(palette[254].blue + 1)};
    return palette;
}

TEST(PaletteMapping, EveryPaletteColourMapsToItsOwnEntry) {
    const std::array<PaletteColour, 256> palette = Palette();
    struct Case {
        const char* what;
        int width, height;
    };
    for (const Case& c : {Case{"searched entry by entry", 16, 16}, Case{"by cells", 256, 200}}) {
        std::vector<gdi::Pixel> pixels(std::size_t(c.width) * std::size_t(c.height));
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const PaletteColour& colour = palette[(i * 7 + i / 256) % 256];
            pixels[i] = gdi::Rgb(colour.red, colour.green, colour.blue);
        }
        const gdi::ConstBitmapView view{pixels.data(), c.width, c.height, c.width};
        std::vector<std::uint8_t> indices(pixels.size());
        ASSERT_TRUE(codecs::encode::DitherToPalette(view, palette, indices)) << c.what;
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i)
            wrong += indices[i] != (i * 7 + i / 256) % 256;
        EXPECT_EQ(wrong, 0u) << c.what;

        // Each entry is already the mean of the pixels nearest to it.
        std::array<PaletteColour, 256> refined = palette;
        ASSERT_TRUE(codecs::encode::RefinePalette(view, refined)) << c.what;
        for (std::size_t i = 0; i < refined.size(); ++i)
            EXPECT_TRUE(refined[i].red == palette[i].red && refined[i].green == palette[i].green &&
                        refined[i].blue == palette[i].blue)
                << c.what << ": entry " << i;
    }
}

}  // namespace
