/*
 * Shows a panel in one colour by way of the widget's palette.
 */
#include "platform/forms/frame.h"

#include <QWidget>
#include <memory>

#include "platform/forms/qt_convert.h"

namespace forms {

Frame::Frame(QWidget* parent) : Control(std::make_unique<QWidget>(parent)) {
    // Without this a plain child widget would not paint its Window colour.
    widget().setAutoFillBackground(true);
    SetBackColor(back_colour_);
}

Frame::~Frame() = default;

void Frame::SetBackColor(gdi::Pixel colour) {
    back_colour_ = colour;
    // Changes a copy of the palette, so the other roles keep their colours.
    QPalette colours = widget().palette();
    colours.setColor(QPalette::Window, detail::ToQColor(colour));
    widget().setPalette(colours);
}

}  // namespace forms
