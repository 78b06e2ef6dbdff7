/*
 * A push button that passes each click to on_click, if one is set at that moment.
 */
#include "platform/forms/command_button.h"

#include "platform/forms/qt_convert.h"

namespace forms {

CommandButton::CommandButton(QWidget* parent) : QPushButton(parent) {
    // In a dialog, Qt would otherwise let Enter press it as an automatic default button.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (on_click)
            on_click();
    });
}

void CommandButton::SetCaption(std::string_view caption) {
    setText(detail::Qs(caption));
}
void CommandButton::SetFont(const Font& font) {
    setFont(detail::ToQFont(font));
}

}  // namespace forms
