#pragma once

#include <QImage>

#include <filesystem>
#include <string>

#include "fixtures.h"

// Files with colour profiles, HEIF turns and metadata, made by these tests at run time.
namespace modern {

using fixtures::Bytes;

// The reason the decoder gives when libheif has no decoder for the file's codec.
inline constexpr const char* kNoDecoder = "Для этого вида HEIF/AVIF нет декодера";

// ICC profiles made with LittleCMS: Display P3 (D65 white, P3 primaries, sRGB's curve)
// and sRGB itself.
Bytes DisplayP3Profile();
Bytes SrgbProfile();

// A CMYK printer profile (version 2, CMYK to Lab only) whose inks make the sRGB colour
// (1 − m)(1 − k), (1 − c)(1 − k), (1 − y)(1 − k): cyan and magenta trade places against
// the usual reading, so a decoder that ignores the profile shows red where it should show
// green.
Bytes SwappedCmykProfile();

// sRGB's value of a Display P3 colour, from the two spaces' matrices and curves.
QRgb SrgbOfP3(int r, int g, int b);

// The top half P3 (200, 100, 80), the bottom half P3 (90, 150, 200): both inside sRGB's
// gamut and far enough from their sRGB values to show a missed conversion. `as_srgb`
// gives the picture as it must look after conversion.
QImage P3Halves(int width, int height, bool as_srgb);

// The JPEG with the profile put in as APP2 "ICC_PROFILE" segments right after SOI, cut in
// `pieces` and written last piece first when `reversed`.
Bytes WithJpegIcc(const Bytes& jpeg, const Bytes& icc, int pieces = 1, bool reversed = false);

struct HeifOptions {
    bool avif = false;  // AV1 instead of HEVC
    // Stores the pixels turned a quarter to the left, with an irot box that turns them
    // back and an EXIF block saying the same (orientation 6), which a reader must not
    // apply a second time.
    bool turned = false;
    // Marks the pixels as Display P3 by an nclx box (primaries 12, sRGB's curve).
    bool p3_nclx = false;
};

// Encodes `upright` as HEIF with libheif; false when libheif cannot.
bool WriteHeif(const QImage& upright, const HeifOptions& how, const std::filesystem::path& path);

}  // namespace modern
