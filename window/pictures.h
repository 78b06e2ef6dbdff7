#pragma once

#include <array>
#include <string_view>

// The program's icon and the five format pictures, built into the program as resources.
namespace window {

// The icon at 32 × 32, 64 × 64 and 256 × 256.
inline constexpr std::array<std::string_view, 3> kIconFiles = {
    ":/pictures/icon32.png", ":/pictures/icon64.png", ":/pictures/icon256.png"};

// The picture of format button i (0 to 4: BMP, GIF, JPG, PNG, TIF), drawn at `scale` 1 or 2
// times its pixels; empty for any other i.
std::string_view FormatPictureFile(int i, int scale);

}  // namespace window
