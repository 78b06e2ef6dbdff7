#include "platform/forms/label.h"

#include <QDragEnterEvent>
#include <QMouseEvent>

#include "platform/forms/qt_convert.h"

namespace forms {

Label::Label(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    SetForeColor(detail::FromQColor(palette().color(QPalette::ButtonText)));
}

void Label::SetCaption(std::string_view caption) {
    setText(detail::Qs(caption));
    Fit();
}

std::string Label::Caption() const {
    return detail::Utf8(text());
}

void Label::SetFitsText(bool on) {
    fits_text_ = on;
    setWordWrap(!on);
    Fit();
}

void Label::Fit() {
    if (fits_text_)
        resize(sizeHint());
}

void Label::SetAlignment(Alignment alignment) {
    setAlignment((alignment == Alignment::Center ? Qt::AlignHCenter : Qt::AlignLeft) |
                 Qt::AlignTop);
}

void Label::SetForeColor(gdi::Pixel colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, detail::ToQColor(colour));
    setPalette(colours);
}

void Label::SetFont(const Font& font) {
    setFont(detail::ToQFont(font));
    Fit();
}

void Label::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
void Label::dragEnterEvent(QDragEnterEvent* event) {
    detail::AcceptFileDrag(event);
    if (on_drag_over && event->isAccepted())
        on_drag_over(true);
}
void Label::dragLeaveEvent(QDragLeaveEvent*) {
    if (on_drag_over)
        on_drag_over(false);
}
void Label::dragMoveEvent(QDragMoveEvent* event) {
    detail::AcceptFileDragMove(event);
}
void Label::dropEvent(QDropEvent* event) {
    if (on_drag_over)
        on_drag_over(false);
    detail::DeliverFileDrop(event, on_drop, on_result_drop);
}

}  // namespace forms
