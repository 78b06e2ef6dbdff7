#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/gdi/bitmap.h"

// Colour management on load: pixels described by an embedded profile become sRGB, the
// space every later step (resampling, the encoders, the screen) assumes.
namespace codecs::decode {

// How the bytes of one pixel are laid out where a converter works on them.
enum class PixelLayout {
    Bgra,               // our pixels; alpha straight, or 0xFF for opaque ones
    Rgba,               // R, G, B, A with straight alpha (libspng, libheif)
    RgbaPremultiplied,  // R, G, B, A with colour multiplied by alpha (libtiff's RGBA image)
    Cmyk,               // C, M, Y, K with 255 for full ink; becomes opaque Bgra in place
    CmykInverted,       // the same with every byte inverted (Adobe's CMYK JPEGs)
};

// Transfer curves that HEIF's nclx box names and that we can convert from.
enum class Transfer { Srgb, Bt709, Linear, Gamma22, Gamma28 };

// A colour space given by CIE xy chromaticities and a transfer curve, as in HEIF's nclx.
struct Chromaticities {
    double red_x, red_y, green_x, green_y, blue_x, blue_y, white_x, white_y;
    Transfer transfer;
};

struct TransformDelete {
    void operator()(void* transform) const noexcept;
};

// Turns pixels of one colour space into sRGB in place. An empty converter (the source is
// sRGB already, or its profile is broken or of another kind of space) changes nothing, so
// a picture with a bad profile still loads, as if it had none.
class SrgbConverter {
public:
    SrgbConverter() = default;

    // From an embedded ICC profile; RGB layouts take RGB profiles, CMYK layouts CMYK ones.
    static SrgbConverter FromIcc(std::span<const std::uint8_t> icc, PixelLayout layout);
    static SrgbConverter FromChromaticities(const Chromaticities& space, PixelLayout layout);

    // True when Convert changes pixels.
    explicit operator bool() const noexcept { return transform_ != nullptr; }

    // Converts `height` rows of `width` pixels whose starts lie `row_bytes` apart; a large
    // picture is split into bands on the shared worker threads, done before this returns.
    void Convert(std::uint8_t* rows, std::ptrdiff_t row_bytes, int width,
                 int height) const noexcept;
    void Convert(gdi::BitmapView pixels) const noexcept;

private:
    SrgbConverter(void* transform, PixelLayout layout) : transform_(transform), layout_(layout) {}
    // `profile` stays the caller's.
    static SrgbConverter FromProfile(void* profile, PixelLayout layout);
    void ConvertBand(std::uint8_t* rows, std::ptrdiff_t row_bytes, int width,
                     int height) const noexcept;

    std::unique_ptr<void, TransformDelete> transform_;
    PixelLayout layout_ = PixelLayout::Bgra;
};

// Joins a JPEG's APP2 "ICC_PROFILE" segments (their payloads, in file order, the other
// APP2 segments among them) into one profile; empty when there is none or the pieces
// do not make up a whole.
std::vector<std::uint8_t> IccFromJpegSegments(
    const std::vector<std::span<const std::uint8_t>>& app2_segments);

}  // namespace codecs::decode
