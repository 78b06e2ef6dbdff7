#pragma once

#include "platform/gdi/bitmap.h"

// The colours of the main window.
namespace window::colours {

inline constexpr gdi::Pixel kNavy = gdi::Rgb(0, 0, 128);
inline constexpr gdi::Pixel kLightGreen = gdi::Rgb(192, 255, 192);
inline constexpr gdi::Pixel kLightRed = gdi::Rgb(255, 128, 128);
inline constexpr gdi::Pixel kWhite = gdi::Rgb(255, 255, 255);
inline constexpr gdi::Pixel kYellow = gdi::Rgb(255, 255, 0);
inline constexpr gdi::Pixel kRed = gdi::Rgb(255, 0, 0);
inline constexpr gdi::Pixel kCyan = gdi::Rgb(0, 255, 255);
inline constexpr gdi::Pixel kLightCyan = gdi::Rgb(128, 255, 255);
inline constexpr gdi::Pixel kBlue = gdi::Rgb(0, 0, 255);
// A target under a drag of files: unlike the plain light green and the light-red mark.
inline constexpr gdi::Pixel kDragOver = gdi::Rgb(255, 240, 120);

}  // namespace window::colours
