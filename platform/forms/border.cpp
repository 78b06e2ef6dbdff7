/*
 * Draws a sunken edge as two nested one-pixel rings, darker at the top and left than at the bottom
 * and right; a rectangle too small for both sides' borders gets nothing.
 */
#include "platform/forms/border.h"

namespace forms::detail {

namespace {

void DrawFrameRing(QPainter& painter, const QRect& r, const QColor& top_left,
                   const QColor& bottom_right) {
    painter.fillRect(r.left(), r.top(), r.width(), 1, top_left);
    painter.fillRect(r.left(), r.top(), 1, r.height(), top_left);
    // Drawn after the top and left lines, so the top-right and bottom-left corner pixels take this
    // colour.
    painter.fillRect(r.left(), r.bottom(), r.width(), 1, bottom_right);
    painter.fillRect(r.right(), r.top(), 1, r.height(), bottom_right);
}

}  // namespace

void DrawSunkenBorder(QPainter& painter, const QRect& outer) {
    if (outer.width() < 2 * kSunkenBorderWidth || outer.height() < 2 * kSunkenBorderWidth)
        return;
    DrawFrameRing(painter, outer, QColor(128, 128, 128), QColor(255, 255, 255));
    DrawFrameRing(painter, outer.adjusted(1, 1, -1, -1), QColor(64, 64, 64), QColor(212, 208, 200));
}

}  // namespace forms::detail
