#pragma once

#include <array>
#include <string_view>

namespace core {

// The endings of the pictures the program reads, in lower case without the dot: what a
// folder gives and what the open dialog shows. A file is still read by its content, never
// by its name.
inline constexpr std::array<std::string_view, 26> kPictureEndings = {
    "jpg", "jpeg", "jpe",  "jfif", "png",  "gif",  "tif",  "tiff", "bmp",
    "dib", "webp", "heic", "heif", "avif", "ico",  "cur",  "tga",  "pbm",
    "pgm", "ppm",  "pnm",  "xbm",  "xpm",  "wbmp", "icns", "mng",
};

// Whether the file name ends, in any case, with one of kPictureEndings.
bool HasPictureEnding(std::string_view name);

}  // namespace core
