#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/forms/control.h"
#include "platform/forms/font.h"

class QLineEdit;

namespace forms {

// A single-line edit field with a 2-pixel sunken border; no limit on length or characters.
// Dropped files are refused, neither typed in as their paths nor passed to the container.
class TextBox : public Control {
public:
    explicit TextBox(QWidget* parent = nullptr);
    ~TextBox() override;
    // Qt's field, for what only forms and the tests look at.
    QLineEdit& edit() const;

    void SetText(std::string_view text);
    std::string Text() const;
    void SetCentered(bool on);
    // Selects the whole text and takes the keyboard focus, so that typing replaces it.
    void SelectForTyping();
    void SetFont(const Font& font);

    // Raised by the Enter key.
    std::function<void()> on_enter;

private:
    class Widget;  // what Qt paints and sends the field's events to
};

}  // namespace forms
