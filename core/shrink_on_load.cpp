#include "core/shrink_on_load.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace core::shrink {

namespace {

constexpr std::int64_t kRoundingSlack = 2;

bool IsExt(std::string_view ext, std::string_view want) {
    if (ext.size() != want.size())
        return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        const char c = ext[i] >= 'a' && ext[i] <= 'z' ? char(ext[i] - 'a' + 'A') : ext[i];
        if (c != want[i])
            return false;
    }
    return true;
}

}  // namespace

int OutputMargin(std::string_view file_ext) {
    return IsExt(file_ext, ".JPG") || IsExt(file_ext, ".GIF") ? 1 : 2;
}

Minimum DecodeMinimum(std::optional<Box> output, int output_margin, std::optional<Box> upright,
                      double screen_density) {
    if (!output)
        return {};
    const double density = std::clamp(screen_density, 1.0, 16.0);
    auto need = [output_margin, density](std::int64_t side, int preview) {
        const auto on_screen = std::int64_t(std::ceil(preview * density * kPreviewMargin));
        return int(std::min<std::int64_t>(std::max(std::int64_t(output_margin) * side, on_screen),
                                          std::numeric_limits<std::int32_t>::max()));
    };
    const int width = need(output->width, kPreviewAreaWidth);
    const int height = need(output->height, kPreviewAreaHeight);
    if (!upright)
        return {width, height};
    if (upright->width > upright->height)
        return {width, 1};
    return {1, height};
}

bool PixelsServe(Box held, Box drawing, int margin) {
    return held.width >= std::int64_t(margin) * drawing.width - kRoundingSlack &&
           held.height >= std::int64_t(margin) * drawing.height - kRoundingSlack;
}

}  // namespace core::shrink
