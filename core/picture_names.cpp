/*
 * Looks up the lowered text after a name's last dot in the table of endings, so "a.b.JPG" passes,
 * while "jpg" and "a." do not.
 */
#include "core/picture_names.h"

#include <algorithm>
#include <string>

namespace core {

bool HasPictureEnding(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size())
        return false;
    std::string ending(name.substr(dot + 1));
    // Bytes of multi-byte UTF-8 characters pass through unchanged.
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return c < 0x80 ? char(std::tolower(c)) : char(c); });
    return std::find(kPictureEndings.begin(), kPictureEndings.end(), ending) !=
           kPictureEndings.end();
}

}  // namespace core
