#pragma once

#include "platform/forms/control.h"
#include "platform/gdi/bitmap.h"

namespace forms {

// A rectangle outline drawn along the inside of its bounds, with a transparent inside.
// The mouse and drops go through it to whatever lies beneath.
class Shape : public Control {
public:
    explicit Shape(QWidget* parent = nullptr);
    ~Shape() override;

    void SetBorderColor(gdi::Pixel colour);
    gdi::Pixel BorderColor() const { return colour_; }
    void SetBorderWidth(int width);
    int BorderWidth() const { return width_; }

private:
    class Widget;  // what Qt paints
    gdi::Pixel colour_ = gdi::Rgb(0, 0, 0);
    int width_ = 1;
};

}  // namespace forms
