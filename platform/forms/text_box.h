#pragma once

#include <QLineEdit>
#include <functional>
#include <string>
#include <string_view>

#include "platform/forms/font.h"

namespace forms {

// A single-line edit field with a 2-pixel sunken border; no limit on length or characters.
// Dropped files are refused, neither typed in as their paths nor passed to the container.
class TextBox : public QLineEdit {
public:
    explicit TextBox(QWidget* parent = nullptr);

    void SetText(std::string_view text);
    std::string Text() const;
    void SetCentered(bool on);
    void SetFont(const Font& font);

    // Raised by the Enter key.
    std::function<void()> on_enter;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace forms
