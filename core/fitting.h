#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "core/rounding.h"
#include "core/tables.h"

// The arithmetic that decides how large every drawn picture is and where the preview sits.
namespace core {

// How a surface turns a fractional number of pixels into a whole one.
using MakeWhole = std::int32_t (*)(float);

// RoundHalfEven (core/rounding.h) is the rule of the program's surfaces.

struct Ratio {
    double value = 0;  // the ratio text read back; every use of the ratio takes this
    std::string text;  // at most seven significant digits, with the given separator
};

// source width ÷ source height, brought to single precision, written with at most seven
// significant digits (a tie in the eighth to the even digit: 516 ÷ 512 gives 1.007812) and
// read back. The text never takes an exponent: a ratio below 0.0001 or from 10⁷ up is
// written out in full. Fails for a height of 0 or a non-finite quotient.
Result<Ratio> AspectRatio(float source_width, float source_height, char decimal_separator);

// Reads a ratio text written with `decimal_separator` back as a double.
Result<double> ReadRatioText(const std::string& text, char decimal_separator);

struct PreviewPlacement {
    std::int32_t width = 0;
    std::int32_t height = 0;
    float left = 0;  // may end in .5; the surface makes it whole
    float top = 0;
};

// The preview area: 240 × 180 at (362, 8) of the window's client area.
inline constexpr int kPreviewAreaWidth = 240;
inline constexpr int kPreviewAreaHeight = 180;
inline constexpr int kPreviewAreaLeft = 362;
inline constexpr int kPreviewAreaTop = 8;

// Each size is computed in double, handed to `make_whole` in single precision, and the
// whole result is what the next step reads. Both fits fail for a ratio that is not finite
// and above 0, and for a value on the way that is not finite or leaves the int32 range.
Result<PreviewPlacement> PreviewFit(double ratio, MakeWhole make_whole);

// The canvas size for box W × H: a landscape picture takes exactly the box's width, a
// portrait or square one exactly its height; the other side follows the ratio, made whole
// by `make_whole`, and may pass the box's other side (1000 × 900 into 800 × 600 is
// 800 × 720). That side is at least 1 when the box's side is above 0. The preview's side
// likewise never comes out 0.
Result<Box> OutputFit(double ratio, std::int32_t W, std::int32_t H, MakeWhole make_whole);

}  // namespace core
