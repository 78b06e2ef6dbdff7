#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "platform/forms/font.h"
#include "platform/gdi/bitmap.h"

namespace forms {

// A two-state switch on a coloured background with its text to the right of the box,
// wrapping within the control's width. A click anywhere on it toggles it.
class CheckBox : public QWidget {
public:
    explicit CheckBox(QWidget* parent = nullptr);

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
    QCheckBox& box() { return box_; }

    // Raised after each change of the value by the user.
    std::function<void()> on_click;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();

    QCheckBox box_;
    QLabel text_;
    gdi::Pixel back_colour_ = gdi::Rgb(255, 255, 255);
};

}  // namespace forms
