#pragma once

#include <QPushButton>
#include <functional>
#include <string_view>

#include "platform/forms/font.h"

namespace forms {

// A push button that reports its clicks.
class CommandButton : public QPushButton {
public:
    explicit CommandButton(QWidget* parent = nullptr);

    void SetCaption(std::string_view caption);
    void SetFont(const Font& font);

    std::function<void()> on_click;
};

}  // namespace forms
