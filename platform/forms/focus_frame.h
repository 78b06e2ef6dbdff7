#pragma once

#include <QPainter>
#include <QRect>
#include <QWidget>

namespace forms::detail {

// Draws the dotted focus frame along the inside of `inner` when `control` has the focus and
// the keyboard has moved it in this window, as the desktop's styles do: until a key is
// pressed the window shows only its layout.
inline void DrawFocusFrame(QPainter& painter, const QWidget& control, const QRect& inner) {
    if (!control.hasFocus() || !control.window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(inner.adjusted(1, 1, -2, -2));
}

}  // namespace forms::detail
