/*
 * Builds a check box with a wrapping caption from a QCheckBox and a QLabel inside one QWidget, and
 * presents it as a Control. A click on the caption or the empty space is turned into a click on
 * the inner box, so every user click reaches on_click by the same signal. The layout is done by
 * hand in Arrange(), which has to run after a change of size or font.
 */
#include "platform/forms/check_box.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "platform/forms/qt_convert.h"

namespace forms {

namespace {
constexpr int kTextGap = 4;
}

// QCheckBox cannot wrap its text, so the box and a wrapping label sit side by side.
class CheckBox::Widget final : public QWidget {
public:
    // Both parts are members and also Qt children of this widget. They are destroyed before the
    // QWidget base and leave its child list then, so Qt does not delete them a second time.
    explicit Widget(QWidget* parent) : QWidget(parent), box_(this), text_(this) {}

    void Arrange() {
        const QSize indicator = box_.sizeHint();
        box_.setGeometry(2, (height() - indicator.height()) / 2, indicator.width(),
                         indicator.height());
        // With an indicator 13 wide the text starts at 2 + 13 + 4 = 19, and a widget 100 wide
        // leaves it 100 - 19 - 2 = 79. In one 15 wide the sum is -6, which max turns into 0.
        const int text_left = 2 + indicator.width() + kTextGap;
        text_.setGeometry(text_left, 0, std::max(0, width() - text_left - 2), height());
        text_.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    QCheckBox box_;
    QLabel text_;

protected:
    // QWidget would ignore the press and let it go to the parent, and the release would then not
    // come here.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        // A release outside the widget does nothing, so the user can cancel by dragging away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            box_.click();
    }
    void resizeEvent(QResizeEvent*) override { Arrange(); }
};

CheckBox::CheckBox(QWidget* parent) : Control(std::make_unique<Widget>(parent)) {
    Widget& parts = Parts();
    parts.setAutoFillBackground(true);
    parts.text_.setWordWrap(true);
    parts.text_.setTextFormat(Qt::PlainText);
    // Lets clicks on the caption fall through to this widget's own mouse handlers.
    parts.text_.setAttribute(Qt::WA_TransparentForMouseEvents);
    parts.setFocusPolicy(Qt::NoFocus);
    // `clicked` comes from user clicks and click(), not from setCheckState, so SetValue does not
    // run on_click.
    QObject::connect(&parts.box_, &QCheckBox::clicked, &parts, [this] {
        if (on_click)
            on_click();
    });
    SetBackColor(back_colour_);
}

CheckBox::~CheckBox() = default;

CheckBox::Widget& CheckBox::Parts() const {
    // The cast holds because the constructor hands Control a Widget.
    return static_cast<Widget&>(widget());
}

QWidget& CheckBox::box() const {
    return Parts().box_;
}

void CheckBox::Place(int left, int top, int width, int height) {
    Parts().setGeometry(left, top, width, height);
    // Qt puts off the resize event of a hidden widget until it is shown, so the parts are laid out
    // here at once.
    Parts().Arrange();
}

void CheckBox::SetCaption(std::string_view caption) {
    Parts().text_.setText(detail::Qs(caption));
    Parts().Arrange();
}

std::string CheckBox::Caption() const {
    return detail::Utf8(Parts().text_.text());
}

void CheckBox::SetBackColor(gdi::Pixel colour) {
    back_colour_ = colour;
    QPalette colours = Parts().palette();
    colours.setColor(QPalette::Window, detail::ToQColor(colour));
    Parts().setPalette(colours);
}

void CheckBox::SetFont(const Font& font) {
    const QFont qfont = detail::ToQFont(font);
    Parts().setFont(qfont);
    Parts().text_.setFont(qfont);
    // The indicator's size hint can depend on the font.
    Parts().Arrange();
}

int CheckBox::Value() const {
    switch (Parts().box_.checkState()) {
        case Qt::Unchecked:
            return 0;
        case Qt::Checked:
            return 1;
        default:
            return 2;
    }
}

// Any value but 0 and 1 gives the partial state: -1 reads back as 2.
void CheckBox::SetValue(int value) {
    Parts().box_.setCheckState(value == 0   ? Qt::Unchecked
                               : value == 1 ? Qt::Checked
                                            : Qt::PartiallyChecked);
}

}  // namespace forms
