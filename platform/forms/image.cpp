/*
 * Shows a picture and turns mouse and keyboard input into clicks. The control holds the click
 * handler, while its inner widget holds the pixels, paints them and receives Qt's events. Pictures
 * given as files are kept as names, with just the size read, until painting or picture() asks for
 * the pixels. Setting a new picture drops names still waiting, so a late read cannot replace it.
 */
#include "platform/forms/image.h"

#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <memory>

#include "platform/forms/focus_frame.h"
#include "platform/forms/qt_convert.h"

namespace forms {

class Image::Widget final : public QWidget {
public:
    Widget(Image& image, QWidget* parent) : QWidget(parent), image_(image) {}

    // Reads the pictures of SetPictureFiles the first time they are needed: a window that
    // is never painted (the converter's) does not decode them.
    void Read() {
        if (file_.isEmpty())
            return;
        picture_ = QImage(file_, "PNG");
        if (!file_2x_.isEmpty())
            picture_2x_ = QImage(file_2x_, "PNG");
        // Empty names mark the reading as done, so a file that failed to decode is not tried again
        // at every paint.
        file_.clear();
        file_2x_.clear();
    }

    QImage picture_;
    QImage picture_2x_;
    QString file_;  // to be read, with its size already taken
    QString file_2x_;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Image& image_;
    // Set while a press of the left button on this widget awaits its release.
    bool pressed_ = false;
};

Image::Image(QWidget* parent) : Control(std::make_unique<Widget>(*this, parent)) {
    widget().setFocusPolicy(Qt::StrongFocus);
}

Image::~Image() = default;

Image::Widget& Image::Shown() const {
    return static_cast<Widget&>(widget());
}

void Image::SetPicture(QImage picture) {
    Widget& shown = Shown();
    shown.picture_ = std::move(picture);
    shown.picture_2x_ = QImage();
    shown.file_.clear();
    shown.file_2x_.clear();
    shown.resize(shown.picture_.size());
    shown.update();
}

void Image::SetPictureFiles(std::string_view file, std::string_view file_2x) {
    // The header gives the size the control takes; the pixels wait until they are drawn.
    const QString name = detail::Qs(file);
    const QSize size = QImageReader(name, "PNG").size();
    if (!size.isValid()) {
        SetPicture(QImage());
        return;
    }
    // Must come before the names are stored, as SetPicture clears them; it also drops the old
    // pixels and shrinks the control to nothing until the resize below.
    SetPicture(QImage());
    Widget& shown = Shown();
    shown.file_ = name;
    shown.file_2x_ = detail::Qs(file_2x);
    shown.resize(size);
}

const QImage& Image::picture() const {
    Widget& shown = Shown();
    // The size is known before the pixels are, so a caller asking for the picture before the first
    // paint triggers the decoding here.
    shown.Read();
    return shown.picture_;
}

void Image::Widget::paintEvent(QPaintEvent*) {
    Read();
    QPainter painter(this);
    // Both pictures are drawn into the same logical rectangle. At a ratio of 2 a 100 by 50 control
    // covers 200 by 100 screen pixels, which a picture of twice the size fills one to one.
    const bool dense = devicePixelRatioF() > 1.0 && !picture_2x_.isNull();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size()), dense ? picture_2x_ : picture_);
    detail::DrawFocusFrame(painter, *this, rect());
}

void Image::Widget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            if (image_.on_click)
                image_.on_click();
            return;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down: {
            const bool forward = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down;
            // The images beside this one, in their order; the widget has no meta-object of
            // its own, so they are told apart from other children by their type.
            QList<Widget*> row;
            for (QObject* child : parentWidget() ? parentWidget()->children() : QObjectList{this})
                if (auto* image = dynamic_cast<Widget*>(child))
                    row.push_back(image);
            const qsizetype at = row.indexOf(this);
            // Wraps at both ends without going negative: in a row of three, left from 0 gives (0 +
            // 2) % 3 = 2 and right from 2 gives (2 + 1) % 3 = 0. The row holds at least this
            // widget, so the divisor is not zero.
            const qsizetype next = (at + (forward ? 1 : row.size() - 1)) % row.size();
            row[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            // Moving with an arrow also clicks the image it lands on, even when that is this one
            // because it stands alone.
            if (row[next]->image_.on_click)
                row[next]->image_.on_click();
            event->accept();
            return;
        }
        default:
            QWidget::keyPressEvent(event);
    }
}

void Image::Widget::mousePressEvent(QMouseEvent* event) {
    // Pressing another button while the left one is held cancels the pending click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void Image::Widget::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed even when the pointer has left it, hence
    // the check of the position.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click && image_.on_click)
        image_.on_click();
}

}  // namespace forms
