#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/forms/control.h"
#include "platform/forms/font.h"
#include "platform/gdi/bitmap.h"

namespace forms {

// A two-state switch on a coloured background with its text to the right of the box,
// wrapping within the control's width. A click anywhere on it toggles it.
class CheckBox : public Control {
public:
    explicit CheckBox(QWidget* parent = nullptr);
    ~CheckBox() override;

    void Place(int left, int top, int width, int height);
    void SetCaption(std::string_view caption);
    std::string Caption() const;
    void SetBackColor(gdi::Pixel colour);
    gdi::Pixel BackColor() const { return back_colour_; }
    void SetFont(const Font& font);

    // 0 cleared, 1 ticked, 2 grayed.
    int Value() const;
    // Sets the value without raising the click.
    void SetValue(int value);

    // The box itself, which takes the keyboard focus.
    QWidget& box() const;

    // Raised after each change of the value by the user.
    std::function<void()> on_click;

private:
    class Widget;  // the box and its text side by side, which Qt paints
    Widget& Parts() const;

    gdi::Pixel back_colour_ = gdi::Rgb(255, 255, 255);
};

}  // namespace forms
