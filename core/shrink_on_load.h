#pragma once

#include <optional>
#include <string_view>

#include "core/fitting.h"
#include "core/tables.h"

// How far a dropped picture may be decoded below its own size: the pixels the holder keeps
// must serve the preview and the output the drop is about to write about as well as the
// full picture would, and a later drawing that needs more has the full size decoded.
namespace core::shrink {

// How many times larger than the drawing made from them held pixels stay. The preview is
// drawn at the screen's own pixels, from pixels at least as many as it has there: its
// area average is the same picture whether taken from those or from the full size. An
// output keeps two where the format writes the drawing exactly (BMP, PNG, TIFF: 43.7 dB
// against the exact area average of the full picture at worst, where one gives 39.4);
// JPEG and GIF lose more in their own encoding than the smaller margin does (0.06 to
// 0.67 dB after a JPEG encode at quality 75), so they take one: the drawing's own size,
// which halves the decoding's memory.
inline constexpr int kPreviewMargin = 1;
// The margin of the output format `file_ext` ends with (its row's), in any case; two for
// an ending that is none.
int OutputMargin(std::string_view file_ext);

// The smallest size a decode for the holder may give, in the picture's upright
// orientation: zero for the full size. `output` is the box of the output about to be
// written (none: the picture itself, at full size), `upright` the picture's size when its
// header told it, `screen_density` the device pixels per pixel of the screen the preview
// is on (2 on a dense one, 1.25 or 1.5 on a fractionally scaled one). A landscape picture takes the
// width of the box and of the preview, a portrait or square one their height, the other side
// following the ratio; so the margin on that one side is the margin on both. Without the size, both
// sides keep it.
struct Minimum {
    int width = 0;
    int height = 0;
};
Minimum DecodeMinimum(std::optional<Box> output, int output_margin, std::optional<Box> upright,
                      double screen_density);

// Whether pixels of size `held` serve a drawing of the whole picture into `drawing` with
// `margin`: at least `margin` times it on each side, give or take the rounding of a
// reduced decode (each side rounded up on its own, where a fitted size rounds to the
// nearest, so the side that follows the ratio may come out a pixel or two short).
bool PixelsServe(Box held, Box drawing, int margin);

}  // namespace core::shrink
