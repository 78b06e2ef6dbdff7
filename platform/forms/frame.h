#pragma once

#include "platform/forms/control.h"
#include "platform/gdi/bitmap.h"

namespace forms {

// A plain container panel on a background colour, without a border or a visible caption.
class Frame : public Control {
public:
    explicit Frame(QWidget* parent = nullptr);
    ~Frame() override;

    void SetBackColor(gdi::Pixel colour);
    gdi::Pixel BackColor() const { return back_colour_; }

private:
    gdi::Pixel back_colour_ = gdi::Rgb(255, 255, 255);
};

}  // namespace forms
