#pragma once

#include <functional>
#include <string_view>

#include "platform/forms/control.h"
#include "platform/forms/font.h"

class QPushButton;

namespace forms {

// A push button that reports its clicks.
class CommandButton : public Control {
public:
    explicit CommandButton(QWidget* parent = nullptr);
    ~CommandButton() override;
    // Qt's button, for what only forms and the tests look at.
    QPushButton& button() const;

    void SetCaption(std::string_view caption);
    void SetFont(const Font& font);

    std::function<void()> on_click;
};

}  // namespace forms
