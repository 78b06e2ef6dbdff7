/*
 * Finds the built-in picture for a format button in one of two tables, which must keep the same
 * order.
 */
#include "window/pictures.h"

namespace window {

std::string_view FormatPictureFile(int i, int scale) {
    static constexpr std::array<std::string_view, 5> kOnce = {
        ":/pictures/bmp.png", ":/pictures/gif.png", ":/pictures/jpg.png", ":/pictures/png.png",
        ":/pictures/tif.png"};
    static constexpr std::array<std::string_view, 5> kTwice = {
        ":/pictures/bmp@2x.png", ":/pictures/gif@2x.png", ":/pictures/jpg@2x.png",
        ":/pictures/png@2x.png", ":/pictures/tif@2x.png"};
    if (i < 0 || i >= int(kOnce.size()))
        return {};
    // Any scale but 2 takes the plain table: i = 2 at scale 3 gives jpg.png.
    return (scale == 2 ? kTwice : kOnce)[std::size_t(i)];
}

}  // namespace window
