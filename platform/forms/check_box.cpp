/*
 * Joins a bare QCheckBox and a wrapping label on a background filled from the palette. The label
 * lets the mouse through to the control, which turns a left release within its bounds into a click
 * of the inner box, so a click on the text and one on the box both end in the same clicked signal
 * and in on_click. Changes of caption, font or size go through Arrange, which places both parts
 * anew.
 */
#include "platform/forms/check_box.h"

#include <QMouseEvent>

#include "platform/forms/qt_convert.h"

namespace forms {

namespace {
constexpr int kTextGap = 4;
}

// QCheckBox cannot wrap its text, so the box and a wrapping label sit side by side.
CheckBox::CheckBox(QWidget* parent) : QWidget(parent), box_(this), text_(this) {
    setAutoFillBackground(true);
    text_.setWordWrap(true);
    text_.setTextFormat(Qt::PlainText);
    text_.setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Qt emits clicked for the user's clicks and for click(), but not for setCheckState, so
    // SetValue stays silent.
    connect(&box_, &QCheckBox::clicked, this, [this] {
        if (on_click)
            on_click();
    });
    SetBackColor(back_colour_);
}

void CheckBox::Place(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
    Arrange();
}

void CheckBox::SetCaption(std::string_view caption) {
    text_.setText(detail::Qs(caption));
    Arrange();
}

std::string CheckBox::Caption() const {
    return detail::Utf8(text_.text());
}

void CheckBox::SetBackColor(gdi::Pixel colour) {
    back_colour_ = colour;
    QPalette colours = palette();
    colours.setColor(QPalette::Window, detail::ToQColor(colour));
    setPalette(colours);
}

void CheckBox::SetFont(const Font& font) {
    const QFont qfont = detail::ToQFont(font);
    setFont(qfont);
    text_.setFont(qfont);
    Arrange();
}

int CheckBox::Value() const {
    switch (box_.checkState()) {
        case Qt::Unchecked:
            return 0;
        case Qt::Checked:
            return 1;
        default:
            return 2;
    }
}

// Any number but 0 and 1, negative ones included, gives the grayed state, which Value reads back
// as 2.
void CheckBox::SetValue(int value) {
    box_.setCheckState(value == 0   ? Qt::Unchecked
                       : value == 1 ? Qt::Checked
                                    : Qt::PartiallyChecked);
}

void CheckBox::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void CheckBox::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        box_.click();
}

void CheckBox::resizeEvent(QResizeEvent*) {
    Arrange();
}

void CheckBox::Arrange() {
    const QSize indicator = box_.sizeHint();
    box_.setGeometry(2, (height() - indicator.height()) / 2, indicator.width(), indicator.height());
    // With an indicator 16 wide the text starts at 2 + 16 + 4 = 22, and a control 100 wide leaves
    // it 100 - 22 - 2 = 76. The max below keeps a very narrow control from asking for a negative
    // width.
    const int text_left = 2 + indicator.width() + kTextGap;
    text_.setGeometry(text_left, 0, std::max(0, width() - text_left - 2), height());
    text_.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace forms
