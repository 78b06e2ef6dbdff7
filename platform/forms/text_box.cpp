#include "platform/forms/text_box.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

#include "platform/forms/border.h"
#include "platform/forms/qt_convert.h"

namespace forms {

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
    // The style's own frame varies in width; the sunken border is drawn here instead.
    setFrame(false);
    setTextMargins(detail::kSunkenBorderWidth + 1, 0, detail::kSunkenBorderWidth + 1, 0);
    setMaxLength(32767);
    SetFont(kDialogDefault);
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (on_enter)
            on_enter();
    });
}

void TextBox::SetText(std::string_view text) {
    setText(detail::Qs(text));
}
std::string TextBox::Text() const {
    return detail::Utf8(text());
}

void TextBox::SetCentered(bool on) {
    setAlignment((on ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
}

void TextBox::SetFont(const Font& font) {
    setFont(detail::ToQFont(font));
}

void TextBox::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    detail::DrawSunkenBorder(painter, rect());
}

namespace {
// A file manager offers dropped files also as plain text, which the field would insert.
// Such a drag is refused here, as taken with no action: merely ignored, it would pass on
// to the container, whose drop handler would then run.
bool RefusedFiles(QDropEvent* event) {
    if (!event->mimeData() || !event->mimeData()->hasUrls())
        return false;
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    return true;
}
}  // namespace

void TextBox::dragEnterEvent(QDragEnterEvent* event) {
    if (!RefusedFiles(event))
        QLineEdit::dragEnterEvent(event);
}
void TextBox::dragMoveEvent(QDragMoveEvent* event) {
    if (!RefusedFiles(event))
        QLineEdit::dragMoveEvent(event);
}
void TextBox::dropEvent(QDropEvent* event) {
    if (!RefusedFiles(event))
        QLineEdit::dropEvent(event);
}

}  // namespace forms
