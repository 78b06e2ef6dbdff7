#include "platform/forms/image.h"

#include <QMouseEvent>
#include <QPainter>

namespace forms {

Image::Image(QWidget* parent) : QWidget(parent) {}

void Image::SetPicture(QImage picture) {
    picture_ = std::move(picture);
    resize(picture_.size());
    update();
}

void Image::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), picture_);
}

void Image::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void Image::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click && on_click)
        on_click();
}

}  // namespace forms
