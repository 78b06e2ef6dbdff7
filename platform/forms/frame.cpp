/*
 * Fills a plain widget with its background colour through the palette, which Qt paints because the
 * constructor turns automatic filling on.
 */
#include "platform/forms/frame.h"

#include "platform/forms/qt_convert.h"

namespace forms {

Frame::Frame(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    SetBackColor(back_colour_);
}

void Frame::SetBackColor(gdi::Pixel colour) {
    back_colour_ = colour;
    QPalette colours = palette();
    colours.setColor(QPalette::Window, detail::ToQColor(colour));
    setPalette(colours);
}

}  // namespace forms
