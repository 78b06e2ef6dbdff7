#include "platform/forms/image.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/forms/focus_frame.h"
#include "platform/forms/qt_convert.h"

namespace forms {

Image::Image(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void Image::SetPicture(QImage picture) {
    picture_ = std::move(picture);
    picture_2x_ = QImage();
    resize(picture_.size());
    update();
}

void Image::SetPictureFiles(std::string_view file, std::string_view file_2x) {
    SetPicture(QImage(detail::Qs(file), "PNG"));
    if (!file_2x.empty())
        picture_2x_ = QImage(detail::Qs(file_2x), "PNG");
}

void Image::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool dense = devicePixelRatioF() > 1.0 && !picture_2x_.isNull();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size()), dense ? picture_2x_ : picture_);
    detail::DrawFocusFrame(painter, *this, rect());
}

void Image::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            if (on_click)
                on_click();
            return;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down: {
            const bool forward = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down;
            // The images beside this one, in their order; Image has no meta-object of its
            // own, so they are told apart from other children by their type.
            QList<Image*> row;
            for (QObject* child : parentWidget() ? parentWidget()->children() : QObjectList{this})
                if (auto* image = dynamic_cast<Image*>(child))
                    row.push_back(image);
            const qsizetype at = row.indexOf(this);
            const qsizetype next = (at + (forward ? 1 : row.size() - 1)) % row.size();
            row[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            if (row[next]->on_click)
                row[next]->on_click();
            event->accept();
            return;
        }
        default:
            QWidget::keyPressEvent(event);
    }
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
