#include "core/fitting.h"

#include <cmath>

#include "core/decimal_text.h"

namespace core {
namespace {

constexpr double kInt32Bound = 2147483648.0;  // 2³¹

bool FitsInt32(double value) {
    return value >= -kInt32Bound && value < kInt32Bound;
}

Error SideOutOfRange() {
    return Fail(Failure::OutOfRange,
                "Размер рисунка вышел за допустимые пределы: сторона не выражается целым числом.");
}

// Hands a size computed in double to a surface, which holds it in single precision and
// makes it whole. The range is tested in double first, since converting a double beyond
// float's range is undefined, and again in float, which may round up to 2³¹.
Result<std::int32_t> ToSurface(double value, MakeWhole make_whole) {
    if (!std::isfinite(value) || !FitsInt32(value)) {
        return SideOutOfRange();
    }
    const auto single = static_cast<float>(value);
    if (!FitsInt32(single)) {
        return SideOutOfRange();
    }
    return make_whole(single);
}

// A side that a very thin picture would make 0 pixels wide is 1: any picture has a
// preview and an output, and no other size changes.
std::int32_t AtLeastOne(std::int32_t side) {
    return side == 0 ? 1 : side;
}

bool UsableRatio(double ratio) {
    return std::isfinite(ratio) && ratio > 0;
}

Error BadRatio() {
    return Fail(Failure::OutOfRange,
                "Пропорции рисунка не определены: отношение сторон должно быть конечным "
                "положительным числом.");
}

}  // namespace

Result<Ratio> AspectRatio(float source_width, float source_height, char decimal_separator) {
    if (source_height == 0) {
        return Fail(Failure::OutOfRange,
                    "Пропорции рисунка не определены: высота рисунка равна нулю.");
    }
    const float quotient = source_width / source_height;
    if (!std::isfinite(quotient)) {
        return Fail(Failure::OutOfRange,
                    "Пропорции рисунка не определены: отношение сторон не является конечным "
                    "числом.");
    }
    Ratio ratio;
    ratio.text = WriteSevenDigits(quotient, decimal_separator);
    Result<double> value = ReadRatioText(ratio.text, decimal_separator);
    if (!value) {
        return value.error();
    }
    ratio.value = value.value();
    return ratio;
}

Result<double> ReadRatioText(const std::string& text, char decimal_separator) {
    const std::optional<double> value = ReadDecimal(text, decimal_separator);
    if (!value) {
        return Fail(Failure::OutOfRange,
                    "Пропорции рисунка не определены: «" + text + "» не читается как число.");
    }
    return *value;
}

Result<PreviewPlacement> PreviewFit(double ratio, MakeWhole make_whole) {
    if (!UsableRatio(ratio)) {
        return BadRatio();
    }
    PreviewPlacement preview;
    preview.width = kPreviewAreaWidth;
    preview.height = kPreviewAreaHeight;
    if (ratio > 1) {
        Result<std::int32_t> height = ToSurface(kPreviewAreaWidth / ratio, make_whole);
        if (!height) {
            return height.error();
        }
        preview.height = AtLeastOne(height.value());
    } else {
        Result<std::int32_t> width = ToSurface(ratio * kPreviewAreaHeight, make_whole);
        if (!width) {
            return width.error();
        }
        preview.width = AtLeastOne(width.value());
    }
    // True division: an odd margin leaves the place on a half pixel for the surface to
    // make whole. Both operands are int32, so the double arithmetic is exact.
    preview.left = static_cast<float>(kPreviewAreaLeft +
                                      (kPreviewAreaWidth - static_cast<double>(preview.width)) / 2);
    preview.top = static_cast<float>(
        kPreviewAreaTop + (kPreviewAreaHeight - static_cast<double>(preview.height)) / 2);
    return preview;
}

Result<Box> OutputFit(double ratio, std::int32_t W, std::int32_t H, MakeWhole make_whole) {
    if (!UsableRatio(ratio)) {
        return BadRatio();
    }
    // The side taken from the box is the box's own, never computed back from the rounded
    // other side (which gave 1279 × 851 for 1280 × 960); the other side is not compared
    // with the box's other side.
    Box canvas{W, H};
    const bool landscape = ratio > 1;
    Result<std::int32_t> other = ToSurface(landscape ? W / ratio : ratio * H, make_whole);
    if (!other) {
        return other.error();
    }
    const bool box_has_side = (landscape ? W : H) > 0;
    const std::int32_t side = box_has_side ? AtLeastOne(other.value()) : other.value();
    (landscape ? canvas.height : canvas.width) = side;
    return canvas;
}

}  // namespace core
