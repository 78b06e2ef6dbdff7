/*
 * Shows either a picture borrowed from the caller or a persistent bitmap the box owns, and lets
 * callers draw on the one in use through a device context. SelectDrawingTarget points that context
 * at the picture, else at the persistent bitmap, else at nothing, and has to run after either is
 * replaced. Painting prefers them in the same order, with a denser screen copy ahead of the
 * persistent bitmap. The nested widget turns presses, keys, drags and drops into calls of the
 * box's handlers. While the box is lent to a job, painting reads none of the bitmaps.
 */
#include "platform/forms/picture_box.h"

#include <QApplication>
#include <QDrag>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/limits.h"
#include "core/rounding.h"
#include "platform/forms/border.h"
#include "platform/forms/focus_frame.h"
#include "platform/forms/picture_file_data.h"
#include "platform/forms/qt_convert.h"

namespace forms {

namespace {

// A float that is a place or size in whole pixels, or an error.
core::Result<int> WholePixels(float value) {
    // Checked before the cast, since converting NaN or a float beyond int's range is undefined.
    // The bound of 2.0e9 lies below int's largest value, 2147483647, so rounding cannot pass it.
    if (!std::isfinite(value) || std::fabs(value) > 2.0e9f)
        return core::Fail(core::Failure::OutOfRange, "Недопустимое число пикселей");
    return int(core::RoundHalfEven(value));
}

// The bitmap's memory as Qt sees it, without a copy: straight alpha is Qt's ARGB32.
QImage WrapPixels(const gdi::Bitmap& bitmap) {
    // The QImage refers to the bitmap's own memory, so it must not outlive the bitmap. The stride
    // is counted in pixels and Qt wants bytes: with 4-byte pixels, a stride of 100 becomes 400.
    const gdi::ConstBitmapView view = bitmap.view();
    return QImage(reinterpret_cast<const uchar*>(view.pixels), view.width, view.height,
                  qsizetype(view.stride) * qsizetype(sizeof(gdi::Pixel)),
                  view.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

}  // namespace

// What Qt paints and sends the box's events to; the box keeps all it shows.
class PictureBox::Widget final : public QWidget {
public:
    Widget(PictureBox& box, QWidget* parent) : QWidget(parent), box_(box) {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class PictureBox;
    PictureBox& box_;
    std::optional<QPoint> pressed_at_;  // of a left press that may become a drag
};

PictureBox::PictureBox(QWidget* parent) : Control(std::make_unique<Widget>(*this, parent)) {}
PictureBox::~PictureBox() = default;

const PictureBox* PictureBox::Of(const QWidget* widget) {
    // Gives null for a null pointer and for a widget of another kind, so any widget may be asked
    // about.
    const auto* surface = dynamic_cast<const Widget*>(widget);
    return surface ? &surface->box_ : nullptr;
}

PictureBox::Widget& PictureBox::Surface() const {
    return static_cast<Widget&>(widget());
}

float PictureBox::Left() const {
    return float(widget().x());
}
float PictureBox::Top() const {
    return float(widget().y());
}
float PictureBox::Width() const {
    return float(widget().width());
}
float PictureBox::Height() const {
    return float(widget().height());
}

QPoint PictureBox::ClientOrigin() const {
    return {BorderWidth(), BorderWidth()};
}

double PictureBox::ScreenDensity() const {
    return widget().devicePixelRatioF();
}

void PictureBox::SetAcceptsDrops(bool on) {
    widget().setAcceptDrops(on);
}

int PictureBox::BorderWidth() const {
    return border_ ? detail::kSunkenBorderWidth : 0;
}
int PictureBox::InnerWidth() const {
    // The border takes its width on both sides; a box narrower than its two borders has an inner
    // width of 0, not a negative one.
    return std::max(0, widget().width() - 2 * BorderWidth());
}
int PictureBox::InnerHeight() const {
    return std::max(0, widget().height() - 2 * BorderWidth());
}

core::Status PictureBox::Place(int left, int top, int width, int height) {
    // The size goes first because it can fail; a refused size leaves the box where it was.
    if (core::Status sized = Resize(width, height); !sized)
        return sized;
    widget().move(left, top);
    return core::Status::Ok();
}

core::Status PictureBox::SetLeft(float left) {
    auto whole = WholePixels(left);
    if (!whole)
        return whole.error();
    widget().move(whole.value(), widget().y());
    return core::Status::Ok();
}

core::Status PictureBox::SetTop(float top) {
    auto whole = WholePixels(top);
    if (!whole)
        return whole.error();
    widget().move(widget().x(), whole.value());
    return core::Status::Ok();
}

core::Status PictureBox::Resize(int width, int height) {
    if (width < 0 || height < 0)
        return core::Fail(core::Failure::OutOfRange, "Размер окна не может быть отрицательным");
    // The screen copy was made for the old size. Without it, painting falls back to the persistent
    // bitmap.
    for_screen_.reset();
    if (auto_redraw_ && !picture_) {
        const int border = 2 * BorderWidth();
        // The new bitmap is made before the widget changes size, so a failure keeps the old size
        // and the old drawing.
        if (core::Status made = MakePersistent(width - border, height - border); !made)
            return made;
    }
    widget().resize(width, height);
    widget().update();
    return core::Status::Ok();
}

core::Status PictureBox::MakePersistent(int inner_width, int inner_height) {
    auto bitmap = gdi::Bitmap::Create(inner_width, inner_height);
    if (!bitmap)
        return bitmap.error();
    // The background fills the whole bitmap first, so the area the old drawing does not cover has
    // a defined colour. Going from 100x50 to 80x60 copies 80 pixels of each of 50 rows and leaves
    // the last 10 rows in the background colour.
    bitmap->Fill(back_colour_);
    // What was drawn stays where it was, as far as it fits.
    if (persistent_) {
        const int w = std::min(persistent_->width(), inner_width);
        const int h = std::min(persistent_->height(), inner_height);
        for (int y = 0; y < h; ++y)
            std::copy_n(persistent_->row(y), w, bitmap->row(y));
    }
    persistent_ = std::move(bitmap.value());
    SelectDrawingTarget();
    return core::Status::Ok();
}

void PictureBox::SelectDrawingTarget() {
    // The stretch mode is read before the selection and set again after it, so a caller's choice
    // outlasts a change of bitmap.
    const int mode = dc_.stretch_mode();
    if (picture_) {
        dc_.Select(picture_);
        // The picture's pixels may be fewer or more than the size it is shown at. A 200x150 bitmap
        // shown as 4000x3000 gets a logical size of 4000x3000, the size passed to ShowPicture.
        if (picture_->width() != picture_width_ || picture_->height() != picture_height_)
            dc_.SetLogicalSize(picture_width_, picture_height_);
    } else if (persistent_) {
        dc_.Select(&*persistent_);
    } else {
        dc_.Select(nullptr);
    }
    dc_.set_stretch_mode(mode);
}

void PictureBox::SetBorder(bool border) {
    border_ = border;
    widget().update();
}

void PictureBox::SetBackColor(gdi::Pixel colour) {
    // The same colour again paints nothing new: a drop marks every target, and repainting
    // them all would draw the whole staircase with its captions again.
    if (colour == back_colour_)
        return;
    back_colour_ = colour;
    widget().update();
}

void PictureBox::SetMatte(gdi::Pixel colour) {
    matte_ = colour;
    widget().update();
}

core::Status PictureBox::SetAutoRedraw(bool on) {
    if (on == auto_redraw_)
        return core::Status::Ok();
    if (on && !picture_) {
        // Nothing is made while a picture is shown, as drawing goes to the picture then.
        if (core::Status made = MakePersistent(InnerWidth(), InnerHeight()); !made)
            return made;
    }
    if (!on) {
        persistent_.reset();
        SelectDrawingTarget();
    }
    // Set last, so a failure to make the bitmap leaves the mode off.
    auto_redraw_ = on;
    widget().update();
    return core::Status::Ok();
}

gdi::HDC PictureBox::hDC() {
    return dc_.selected() ? &dc_ : nullptr;
}

// Makes a sharper copy of the drawing for a dense screen by stretching the source to the
// persistent bitmap's size times the density: 101 pixels at 1.5 give 151.5, rounded to 152. The
// copy serves painting alone; Image and hDC go on using the persistent bitmap. It is dropped at
// the start, so an early return leaves the plain drawing on the screen.
void PictureBox::DrawForScreen(gdi::HDC source, int source_width, int source_height,
                               double density) {
    for_screen_.reset();
    if (density <= 1.0 || !persistent_ || !source)
        return;
    const int width = int(std::lround(persistent_->width() * density));
    const int height = int(std::lround(persistent_->height() * density));
    auto bitmap = gdi::Bitmap::Create(width, height);
    if (!bitmap)
        return;  // the screen shows the persistent bitmap, scaled
    // A context of its own, so the box's context stays on the persistent bitmap.
    gdi::DeviceContext dc;
    dc.Select(&bitmap.value());
    dc.set_stretch_mode(gdi::HALFTONE);
    if (!gdi::StretchBlt(&dc, 0, 0, width, height, source, 0, 0, source_width, source_height,
                         gdi::SRCCOPY))
        return;
    for_screen_ = std::move(bitmap.value());
    for_screen_density_ = density;
    Changed();
}

void PictureBox::Cls() {
    for_screen_.reset();
    if (persistent_)
        persistent_->Fill(back_colour_);
    widget().update();
}

// Replaces the drawing with a finished bitmap and gives the widget that bitmap's size plus the
// border. It needs auto redraw on and no picture shown.
core::Status PictureBox::TakeDrawing(gdi::Bitmap drawing) {
    if (!auto_redraw_ || picture_)
        return core::Fail(core::Failure::NotReady, "Рисунок на этой поверхности не сменить");
    for_screen_.reset();
    persistent_ = std::move(drawing);
    SelectDrawingTarget();
    const int border = 2 * BorderWidth();
    widget().resize(persistent_->width() + border, persistent_->height() + border);
    widget().update();
    return core::Status::Ok();
}

void PictureBox::Refresh() {
    // Paints before returning, where update() would wait for the event loop.
    widget().repaint();
}

gdi::HBITMAP PictureBox::Image() const {
    if (picture_)
        return picture_->handle();
    return persistent_ ? persistent_->handle() : nullptr;
}

gdi::HBITMAP PictureBox::Picture() const {
    return picture_ ? picture_->handle() : nullptr;
}

// The pixels are borrowed: the caller keeps the bitmap alive until ForgetPicture or until another
// picture takes its place. The width and height are the size it is shown at, which may differ from
// its pixel size.
core::Status PictureBox::ShowPicture(gdi::Bitmap& pixels, int width, int height) {
    if (width < 1 || height < 1 || pixels.width() < 1)
        return core::Fail(core::Failure::Empty, "Пустой рисунок");
    if (auto_size_) {
        // Tested before anything changes, so a refused picture leaves the old one on show.
        if (width > core::limits::kMaxSide || height > core::limits::kMaxSide)
            return core::Fail(core::Failure::TooLarge, "Рисунок слишком велик");
        const int border = 2 * BorderWidth();
        widget().resize(width + border, height + border);
    }
    picture_ = &pixels;
    picture_width_ = width;
    picture_height_ = height;
    // The box's own drawing is freed here, and hDC now draws straight into the caller's pixels.
    persistent_.reset();
    SelectDrawingTarget();
    widget().update();
    return core::Status::Ok();
}

void PictureBox::PicturePixelsChanged() {
    // Selecting again compares the bitmap's size with the shown size anew, in case the pixels were
    // replaced by a different number of them.
    SelectDrawingTarget();
    Changed();
}

void PictureBox::ForgetPicture() {
    // The persistent bitmap freed by ShowPicture does not come back here. With auto redraw on, the
    // next Resize makes a new one.
    picture_ = nullptr;
    SelectDrawingTarget();
    Changed();
}

void PictureBox::SetLent(bool lent) {
    // Lending asks for no repaint; a paint that comes meanwhile shows the background. The update
    // on return brings in what the job drew.
    lent_ = lent;
    if (!lent)
        widget().update();
}

void PictureBox::Changed() {
    // Qt widgets may be updated only from their own thread. A job drawing on a lent box skips
    // this, and SetLent(false) repaints for it.
    if (QThread::currentThread() == widget().thread())
        widget().update();
}

void PictureBox::SetDraggedOver(bool over) {
    if (over == dragged_over_)
        return;
    dragged_over_ = over;
    widget().update();
}

// Paints from back to front: the background or drag highlight, the matte, one bitmap, the border
// and the focus frame.
void PictureBox::Widget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int border = box_.BorderWidth();
    const QRect inner(border, border, box_.InnerWidth(), box_.InnerHeight());
    const bool highlighted = box_.dragged_over_ && box_.drag_highlight_;
    painter.fillRect(inner,
                     detail::ToQColor(highlighted ? *box_.drag_highlight_ : box_.back_colour_));
    // A lent box's pixels are being drawn by a job; only its background is shown.
    const bool own = !box_.lent_;
    // A bitmap with transparency first gets the matte under the place it covers.
    auto under = [&](const gdi::Bitmap& bitmap, const QRect& place) {
        if (bitmap.has_alpha())
            painter.fillRect(place, detail::ToQColor(box_.matte_.value_or(box_.back_colour_)));
    };
    if (own && box_.picture_) {
        const QRect place(border, border, box_.picture_width_, box_.picture_height_);
        under(*box_.picture_, place);
        // The picture is scaled to its shown size, so smoothing matters here; the persistent
        // bitmap is drawn at its own size.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place, WrapPixels(*box_.picture_));
    } else if (own && box_.for_screen_) {
        QImage dense = WrapPixels(*box_.for_screen_);
        // Tells Qt how many pixels make one unit, so 200 pixels at a density of 2 cover 100 units,
        // the place of the persistent bitmap.
        dense.setDevicePixelRatio(box_.for_screen_density_);
        under(*box_.for_screen_,
              QRect(QPoint(border, border), dense.deviceIndependentSize().toSize()));
        painter.drawImage(QPoint(border, border), dense);
    } else if (own && box_.persistent_) {
        under(*box_.persistent_,
              QRect(border, border, box_.persistent_->width(), box_.persistent_->height()));
        painter.drawImage(QPoint(border, border), WrapPixels(*box_.persistent_));
    }
    if (box_.border_)
        detail::DrawSunkenBorder(painter, rect());
    detail::DrawFocusFrame(painter, *this, inner);
}

void PictureBox::Widget::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Each press starts afresh, so a right press also cancels a drag that a left press had
    // prepared.
    pressed_at_.reset();
    if (event->button() == Qt::LeftButton && box_.drag_file)
        pressed_at_ = event->position().toPoint();
    if (box_.on_mouse_down)
        box_.on_mouse_down();
}

void PictureBox::Widget::mouseMoveEvent(QMouseEvent* event) {
    // Releases are not handled here, so pressed_at_ can outlast the press; the test of the held
    // buttons covers that.
    if (!pressed_at_ || !(event->buttons() & Qt::LeftButton) || !box_.drag_file)
        return;
    // The distance is the sum of both axes: with a start distance of 10, moving 6 across and 5
    // down gives 11 and starts the drag.
    if ((event->position().toPoint() - *pressed_at_).manhattanLength() <
        QApplication::startDragDistance())
        return;
    // Cleared before the handler runs, so one press starts at most one drag.
    pressed_at_.reset();
    std::string file = box_.drag_file();
    if (file.empty())
        return;
    // Qt deletes the drag once the other program has taken its data, which may be after
    // the release, so the drag is Qt's from its start.
    QDrag* drag = std::make_unique<QDrag>(this).release();
    drag->setMimeData(
        std::make_unique<PictureFileData>(std::move(file), box_.drag_bytes).release());
    // The pointer carries a small copy of what the box shows.
    if (box_.persistent_) {
        const QImage shown = WrapPixels(*box_.persistent_);
        // Scaled to fit 96x96 with its proportions kept, so 400x200 becomes 96x48.
        drag->setPixmap(QPixmap::fromImage(
            shown.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void PictureBox::Widget::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool presses = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    // The keypad's Enter comes with the keypad modifier; Ctrl, Alt and Shift belong to
    // shortcuts.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Other keys go to the base class, which leaves them unaccepted so that they can reach the
    // parent.
    if (!presses || !plain || !box_.on_mouse_down) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Repeats are accepted too, though they call nothing, so a held key does not travel on to the
    // parent.
    event->accept();
    // A key held down repeats; one press is one write.
    if (!event->isAutoRepeat())
        box_.on_mouse_down();
}

void PictureBox::Widget::dragEnterEvent(QDragEnterEvent* event) {
    detail::AcceptFileDrag(event);
    box_.SetDraggedOver(event->isAccepted());
}
void PictureBox::Widget::dragLeaveEvent(QDragLeaveEvent*) {
    box_.SetDraggedOver(false);
}
void PictureBox::Widget::dragMoveEvent(QDragMoveEvent* event) {
    detail::AcceptFileDragMove(event);
}
void PictureBox::Widget::dropEvent(QDropEvent* event) {
    // No leave event follows a drop, so the highlight is taken off here, before handlers that may
    // take long.
    box_.SetDraggedOver(false);
    detail::DeliverFileDrop(event, box_.on_drop, box_.on_result_drop);
}

}  // namespace forms
