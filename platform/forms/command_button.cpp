/*
 * Wraps a Qt push button and forwards its clicks to a handler that may be set, replaced or left
 * empty at any time, since it is looked up at each click.
 */
#include "platform/forms/command_button.h"

#include <QPushButton>
#include <memory>

#include "platform/forms/qt_convert.h"

namespace forms {

CommandButton::CommandButton(QWidget* parent) : Control(std::make_unique<QPushButton>(parent)) {
    button().setAutoDefault(false);
    QObject::connect(&button(), &QPushButton::clicked, &button(), [this] {
        if (on_click)
            on_click();
    });
}

CommandButton::~CommandButton() = default;

QPushButton& CommandButton::button() const {
    // The cast holds because the constructor gives Control a QPushButton.
    return static_cast<QPushButton&>(widget());
}

void CommandButton::SetCaption(std::string_view caption) {
    button().setText(detail::Qs(caption));
}
void CommandButton::SetFont(const Font& font) {
    button().setFont(detail::ToQFont(font));
}

}  // namespace forms
