#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/gdi/bitmap.h"

namespace gdi::testing {

// A slow double-precision halftone stretch to compare against: the exact area average when
// an axis shrinks, pixel-centre bilinear clamped to the source rectangle when it enlarges.
// The source rectangle is in logical units of a source whose logical size is
// logical_width × logical_height; the destination is out_width × out_height pixels.
struct ReferenceRequest {
    double src_x = 0, src_y = 0, src_width = 1, src_height = 1;
    double logical_width = 1, logical_height = 1;
    int out_width = 1, out_height = 1;
};

// Channels B, G, R of each destination pixel, row by row; nothing where the stretch leaves
// the destination as it was.
using ReferencePixels = std::vector<std::optional<std::array<double, 3>>>;

ReferencePixels ReferenceStretch(ConstBitmapView src, const ReferenceRequest& request);

}  // namespace gdi::testing
