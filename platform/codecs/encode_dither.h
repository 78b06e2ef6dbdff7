#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "core/result.h"
#include "platform/codecs/encode_bands.h"
#include "platform/codecs/encode_quantize.h"
#include "platform/gdi/bitmap.h"

namespace codecs::encode {

// Maps every pixel onto the nearest colour of `palette` (its first `colours` entries), with
// Floyd–Steinberg error diffusion along serpentine rows, into `indices` (one byte a pixel,
// rows exactly `width` apart). The picture is dithered in bands of rows side by side on the
// shared workers; each band starts with no error carried in, and the cut depends on the
// picture alone, so the result is the same on any number of cores. False when memory ran
// out.
// Moves each entry of `palette` to the mean of the pixels nearest to it (one step of
// k-means over rows spread across the whole picture, where the palette was chosen from a
// sample), in bands on
// the shared workers. Entries no pixel is nearest to stay. False when memory ran out.
bool RefinePalette(gdi::ConstBitmapView pixels, std::span<PaletteColour> palette);

bool DitherToPalette(gdi::ConstBitmapView pixels, std::span<const PaletteColour> palette,
                     std::span<std::uint8_t> indices);

// DitherToPalette a band at a time, for a writer that codes each band as soon as it is
// dithered and never holds the indices of the whole picture: the same cut, the same
// indices. Band() may run on several bands at once. The view and the palette must outlive
// it.
class PaletteDitherer {
public:
    PaletteDitherer(gdi::ConstBitmapView pixels, std::span<const PaletteColour> palette);
    PaletteDitherer(const PaletteDitherer&) = delete;
    PaletteDitherer& operator=(const PaletteDitherer&) = delete;
    ~PaletteDitherer();
    // Readies the search for nearest colours; false when memory ran out.
    bool Prepare();
    const RowBands& bands() const;
    // The band's rows into `indices`, which holds rows × width bytes.
    void Band(int band, std::uint8_t* indices) const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace codecs::encode
