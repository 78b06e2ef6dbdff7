#pragma once

#include <QPainter>
#include <QRect>

namespace forms::detail {

// The width of the sunken border of picture boxes and text boxes, on every side.
inline constexpr int kSunkenBorderWidth = 2;

// Draws a 2-pixel sunken border along the inside of `outer`.
void DrawSunkenBorder(QPainter& painter, const QRect& outer);

}  // namespace forms::detail
