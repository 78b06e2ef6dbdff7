/*
 * Draws a hollow frame in one colour that lets the mouse through to what lies beneath. The setters
 * store a value and ask for a repaint, and the nested widget reads the fields through its
 * reference to the Shape when it paints.
 */
#include "platform/forms/shape.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "platform/forms/qt_convert.h"

namespace forms {

class Shape::Widget final : public QWidget {
public:
    Widget(const Shape& shape, QWidget* parent) : QWidget(parent), shape_(shape) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor colour = detail::ToQColor(shape_.colour_);
        // Half the shorter side is the limit, so opposite bars never overlap: at 10 × 6 a width of
        // 5 is drawn as 3.
        const int w = std::min({shape_.width_, width() / 2, height() / 2});
        if (w < 1)
            return;
        painter.fillRect(0, 0, width(), w, colour);
        painter.fillRect(0, height() - w, width(), w, colour);
        painter.fillRect(0, w, w, height() - 2 * w, colour);
        painter.fillRect(width() - w, w, w, height() - 2 * w, colour);
    }

private:
    const Shape& shape_;
};

Shape::Shape(QWidget* parent) : Control(std::make_unique<Widget>(*this, parent)) {
    widget().setAttribute(Qt::WA_TransparentForMouseEvents);
    widget().setAttribute(Qt::WA_TranslucentBackground);
}

Shape::~Shape() = default;

void Shape::SetBorderColor(gdi::Pixel colour) {
    colour_ = colour;
    widget().update();
}

void Shape::SetBorderWidth(int width) {
    width_ = width;
    widget().update();
}

}  // namespace forms
