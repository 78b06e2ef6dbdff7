#include "platform/forms/text_box.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <memory>

#include "platform/forms/border.h"
#include "platform/forms/qt_convert.h"

namespace forms {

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

class TextBox::Widget final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent* event) override {
        QLineEdit::paintEvent(event);
        QPainter painter(this);
        detail::DrawSunkenBorder(painter, rect());
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (!RefusedFiles(event))
            QLineEdit::dragEnterEvent(event);
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (!RefusedFiles(event))
            QLineEdit::dragMoveEvent(event);
    }
    void dropEvent(QDropEvent* event) override {
        if (!RefusedFiles(event))
            QLineEdit::dropEvent(event);
    }
};

TextBox::TextBox(QWidget* parent) : Control(std::make_unique<Widget>(parent)) {
    QLineEdit& field = edit();
    // The style's own frame varies in width; the sunken border is drawn here instead.
    field.setFrame(false);
    field.setMaxLength(32767);
    SetFont(kDialogDefault);
    SetCentered(false);
    QObject::connect(&field, &QLineEdit::returnPressed, &field, [this] {
        if (on_enter)
            on_enter();
    });
}

TextBox::~TextBox() = default;

QLineEdit& TextBox::edit() const {
    return static_cast<QLineEdit&>(widget());
}

void TextBox::SetText(std::string_view text) {
    edit().setText(detail::Qs(text));
}
std::string TextBox::Text() const {
    return detail::Utf8(edit().text());
}

void TextBox::SetCentered(bool on) {
    edit().setAlignment((on ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    // Text that starts at the side keeps a pixel clear of the border; centred text needs
    // no more than Qt's own margin, and a narrow field then shows five digits whole.
    const int side = on ? 0 : detail::kSunkenBorderWidth + 1;
    edit().setTextMargins(side, 0, side, 0);
}

void TextBox::SelectForTyping() {
    edit().selectAll();
    edit().setFocus();
}

void TextBox::SetFont(const Font& font) {
    edit().setFont(detail::ToQFont(font));
}

}  // namespace forms
