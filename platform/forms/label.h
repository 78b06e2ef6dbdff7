#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/forms/control.h"
#include "platform/forms/drops.h"
#include "platform/forms/font.h"
#include "platform/gdi/bitmap.h"

class QLabel;

namespace forms {

enum class Alignment { Left, Center };

// A transparent text on its container that wraps within its width, or, when it fits its
// text, sizes itself to its caption on one line. It takes the mouse presses over its own
// rectangle, so they do not reach the box beneath it.
class Label : public Control {
public:
    explicit Label(QWidget* parent = nullptr);
    ~Label() override;
    // Qt's label, for what only forms and the tests look at.
    QLabel& label() const;

    // Line breaks are "\n".
    void SetCaption(std::string_view caption);
    std::string Caption() const;
    void SetFitsText(bool on);
    void SetAlignment(Alignment alignment);
    void SetForeColor(gdi::Pixel colour);
    void SetFont(const Font& font);

    // Accepts dropped files; without a handler, a drop is taken and ignored.
    void SetAcceptsDrops(bool on);
    DropHandler on_drop;
    ResultDropHandler on_result_drop;
    // Told when files are dragged onto the label (true) and when they leave or drop.
    std::function<void(bool over)> on_drag_over;

private:
    class Widget;  // what Qt paints and sends the label's events to
    void Fit();
    bool fits_text_ = false;
};

}  // namespace forms
