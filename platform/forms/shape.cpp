/*
 * Paints a frame as four filled bars and leaves the middle unpainted, which the translucent
 * background lets show through.
 */
#include "platform/forms/shape.h"

#include <QPainter>
#include <algorithm>

#include "platform/forms/qt_convert.h"

namespace forms {

Shape::Shape(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void Shape::SetBorderColor(gdi::Pixel colour) {
    colour_ = colour;
    update();
}

void Shape::SetBorderWidth(int width) {
    width_ = width;
    update();
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor colour = detail::ToQColor(colour_);
    // Half of each side caps the thickness: width 10 in a 12 × 30 shape becomes 6.
    const int w = std::min({width_, width() / 2, height() / 2});
    if (w < 1)
        return;
    painter.fillRect(0, 0, width(), w, colour);
    painter.fillRect(0, height() - w, width(), w, colour);
    // The side bars start and end at the horizontal ones, so no corner is filled twice.
    painter.fillRect(0, w, w, height() - 2 * w, colour);
    painter.fillRect(width() - w, w, w, height() - 2 * w, colour);
}

}  // namespace forms
