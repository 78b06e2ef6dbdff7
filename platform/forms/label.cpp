/*
 * Shows text through a QLabel subclass that hands file drags and drops to the label's handlers.
 * The constructor sets up wrapped plain text on a see-through background, and the setters then
 * change that one Qt widget. Caption, font and fitting mode all end in Fit, since each can change
 * the size the text needs.
 */
#include "platform/forms/label.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <memory>

#include "platform/forms/qt_convert.h"

namespace forms {

class Label::Widget final : public QLabel {
public:
    Widget(Label& label, QWidget* parent) : QLabel(parent), label_(label) {}

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void dragEnterEvent(QDragEnterEvent* event) override {
        detail::AcceptFileDrag(event);
        if (label_.on_drag_over && event->isAccepted())
            label_.on_drag_over(true);
    }
    void dragLeaveEvent(QDragLeaveEvent*) override {
        if (label_.on_drag_over)
            label_.on_drag_over(false);
    }
    void dragMoveEvent(QDragMoveEvent* event) override { detail::AcceptFileDragMove(event); }
    void dropEvent(QDropEvent* event) override {
        // Qt sends no leave event after a drop, so the end of the hover is told here, before the
        // drop handlers run.
        if (label_.on_drag_over)
            label_.on_drag_over(false);
        detail::DeliverFileDrop(event, label_.on_drop, label_.on_result_drop);
    }

private:
    Label& label_;
};

Label::Label(QWidget* parent) : Control(std::make_unique<Widget>(*this, parent)) {
    QLabel& shown = label();
    shown.setTextFormat(Qt::PlainText);
    shown.setWordWrap(true);
    shown.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    shown.setAutoFillBackground(false);
    shown.setAttribute(Qt::WA_TranslucentBackground);
    // Starts from the palette's button text colour, which SetForeColor stores as WindowText, the
    // role a QLabel paints its text with.
    SetForeColor(detail::FromQColor(shown.palette().color(QPalette::ButtonText)));
}

Label::~Label() = default;

QLabel& Label::label() const {
    return static_cast<QLabel&>(widget());
}

void Label::SetCaption(std::string_view caption) {
    label().setText(detail::Qs(caption));
    Fit();
}

std::string Label::Caption() const {
    return detail::Utf8(label().text());
}

void Label::SetFitsText(bool on) {
    fits_text_ = on;
    label().setWordWrap(!on);
    Fit();
}

// The size hint depends on the wrapping, so SetFitsText changes the wrapping before it calls this.
// When fitting is off the label keeps its last size.
void Label::Fit() {
    if (fits_text_)
        label().resize(label().sizeHint());
}

void Label::SetAlignment(Alignment alignment) {
    label().setAlignment((alignment == Alignment::Center ? Qt::AlignHCenter : Qt::AlignLeft) |
                         Qt::AlignTop);
}

void Label::SetForeColor(gdi::Pixel colour) {
    QPalette colours = label().palette();
    colours.setColor(QPalette::WindowText, detail::ToQColor(colour));
    label().setPalette(colours);
}

void Label::SetFont(const Font& font) {
    label().setFont(detail::ToQFont(font));
    Fit();
}

void Label::SetAcceptsDrops(bool on) {
    label().setAcceptDrops(on);
}

}  // namespace forms
