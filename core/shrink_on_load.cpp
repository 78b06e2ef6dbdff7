/*
 * Works out how small a decode may be for the coming output and the preview, and tests later
 * whether the pixels held are enough for a drawing.
 */
#include "core/shrink_on_load.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/output_formats.h"

namespace core::shrink {

namespace {

// In pixels, taken off what each side must have.
constexpr std::int64_t kRoundingSlack = 2;
// What an ending that is no output format gets: the larger margin, which serves any.
constexpr int kExactMargin = 2;

}  // namespace

int OutputMargin(std::string_view file_ext) {
    const OutputFormat* row = FormatOfEnding(file_ext);
    return row ? row->output_margin : kExactMargin;
}

Minimum DecodeMinimum(std::optional<Box> output, int output_margin, std::optional<Box> upright,
                      double screen_density) {
    if (!output)
        return {};
    const double density = std::clamp(screen_density, 1.0, 16.0);
    // The larger of the two demands wins. The product is taken in 64 bits and then capped, so a
    // side of 2000000000 with margin 2 gives 2147483647 instead of overflowing.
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
    // With margin 2, a 400 by 300 drawing is served by 798 by 598 pixels, but not by 797 by 598.
    return held.width >= std::int64_t(margin) * drawing.width - kRoundingSlack &&
           held.height >= std::int64_t(margin) * drawing.height - kRoundingSlack;
}

}  // namespace core::shrink
