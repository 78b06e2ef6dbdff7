#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Picture files of the kinds users really drop, and hostile ones, made by the program's
// own code over the format libraries: fuzz seeds and test inputs, never downloaded.
namespace samples {

using Bytes = std::vector<std::uint8_t>;

// Numbers and PNG-style chunks (length, type, data, CRC-32) appended to `out`.
void Le16(Bytes& out, std::uint32_t v);
void Le32(Bytes& out, std::uint32_t v);
void Be32(Bytes& out, std::uint32_t v);
void PngChunk(Bytes& out, std::string_view type, const Bytes& data);

// The two headers that open a BMP: the file header, then an info header of `size` bytes (12
// for OS/2, else 40, 108 or 124) holding the masks from 108 on, or right after it for 40
// with bit fields. The palette and the pixels follow them.
struct BmpHeaders {
    std::int32_t width = 1;
    std::int32_t height = 1;  // negative: the rows run top down
    std::uint32_t bits = 24;
    std::uint32_t size = 40;
    std::uint32_t compression = 0;  // 0 BI_RGB, 1 BI_RLE8, 3 BI_BITFIELDS
    std::uint32_t palette = 0;      // colours in the palette
    std::uint32_t pixel_bytes = 0;
    std::array<std::uint32_t, 4> masks = {};  // red, green, blue, alpha
};
void AppendBmpHeaders(Bytes& out, const BmpHeaders& headers);

// A colour that tells the pages and frames of one file apart.
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

// A JPEG of a plain colour with a darker band, quality 90; progressive and/or CMYK (stored
// as Adobe YCCK). Empty when libjpeg-turbo refuses.
Bytes Jpeg(int width, int height, Rgb colour, bool progressive, bool cmyk);
// A baseline JPEG (quality 75, 4:2:0) of colour noise, the same for the same seed: the
// worst case of every writer's output size.
Bytes NoiseJpeg(int width, int height, std::uint32_t seed);

enum class PngKind {
    Rgb8,
    Rgba16,     // 16 bits a channel with alpha
    Palette1,   // 1-bit palette, every pixel index 0
    Palette8,   // 8-bit palette with a transparent entry
    GreyAlpha,  // 8-bit grey + alpha
};

struct PngShape {
    int width = 1;
    int height = 1;
    PngKind kind = PngKind::Rgb8;
    bool interlaced = false;
    Rgb colour;
    std::uint8_t alpha = 255;  // the alpha of every pixel, where the kind has one
};

// A complete PNG; its rows are streamed through zlib, so a large solid picture costs little.
Bytes Png(const PngShape& shape);
// A PNG whose header claims `width` × `height` but whose data is a few bytes.
Bytes PngClaiming(std::uint32_t width, std::uint32_t height);

// A GIF of solid frames (each the whole screen), the first in `frames[0]`; looping when
// there are several.
Bytes Gif(int width, int height, const std::vector<Rgb>& frames);
// A GIF whose logical screen claims `width` × `height`, holding a 1 × 1 frame.
Bytes GifClaiming(std::uint16_t width, std::uint16_t height);

// A TIFF with one RGB page per colour, each `width` × `height` plus its index (so pages
// differ in size too). False when libtiff fails.
bool WriteTiff(const std::filesystem::path& path, int width, int height,
               const std::vector<Rgb>& pages);

// A lossy still WebP, or a lossless animation of solid frames. Empty on failure.
Bytes Webp(int width, int height, Rgb colour);
Bytes AnimatedWebp(int width, int height, const std::vector<Rgb>& frames);

// Files that claim more than they hold: an RLE8 BMP whose data ends the bitmap at once,
// an animation whose one frame of `frame_w` × `frame_h` lies on a far larger canvas, an
// MNG whose header claims a size its one 1 × 1 picture does not fill.
Bytes BmpRle8Claiming(std::int32_t width, std::int32_t height);
Bytes AnimatedWebpOnCanvas(int canvas_w, int canvas_h, int frame_w, int frame_h);
Bytes MngClaiming(std::uint32_t width, std::uint32_t height);
// An icon directory whose one entry holds `inside` (a PNG, say) of `side` (0 for 256 or
// more).
Bytes IconHolding(const Bytes& inside, int side);
// One image of an icon of several sizes: its data (a PNG, or a DIB with its mask as an
// icon keeps it) and its side in the directory.
struct IconImage {
    Bytes data;
    int side;
};
// An icon directory with these entries, in this order.
Bytes IconOf(const std::vector<IconImage>& images);
// A grey TIFF, deflated, all its rows in one strip, every pixel `grey`.
bool WriteGreyTiffOneStrip(const std::filesystem::path& path, int width, int height,
                           std::uint8_t grey);

// `jpeg` with an EXIF block right after its start that gives `orientation`.
Bytes JpegWithOrientation(Bytes jpeg, int orientation);
// A grey JPEG of `side` × `side` with `scans` scans (baseline for 1; else the DC in two,
// then each AC coefficient on its own, then refinements).
Bytes GreyJpegOfScans(int side, int scans);
// A colour JPEG of varied pixels with a restart marker every `restart_rows` rows of MCUs, or
// every `restart_mcus` MCUs when that is not 0; luma sampled `h` × `v` times the chroma.
Bytes JpegWithRestarts(int width, int height, int h, int v, int restart_rows, int restart_mcus = 0);
// A little-endian grey TIFF of `tiles` JPEG tiles of 16 × 16, `across` to a row, every one
// pointing at the same `stream`.
Bytes TiffTilesSharingOneStream(const Bytes& stream, std::uint32_t across, std::uint32_t tiles);

bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace samples
