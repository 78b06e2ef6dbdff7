#pragma once

#include <QLabel>
#include <functional>
#include <string>
#include <string_view>

#include "platform/forms/drops.h"
#include "platform/forms/font.h"
#include "platform/gdi/bitmap.h"

namespace forms {

enum class Alignment { Left, Center };

// A transparent text on its container that wraps within its width, or, when it fits its
// text, sizes itself to its caption on one line. It takes the mouse presses over its own
// rectangle, so they do not reach the box beneath it.
class Label : public QLabel {
public:
    explicit Label(QWidget* parent = nullptr);

    // Line breaks are "\n".
    void SetCaption(std::string_view caption);
    std::string Caption() const;
    void SetFitsText(bool on);
    void SetAlignment(Alignment alignment);
    void SetForeColor(gdi::Pixel colour);
    void SetFont(const Font& font);

    // Accepts dropped files; without a handler, a drop is taken and ignored.
    void SetAcceptsDrops(bool on) { setAcceptDrops(on); }
    DropHandler on_drop;
    ResultDropHandler on_result_drop;
    // Told when files are dragged onto the label (true) and when they leave or drop.
    std::function<void(bool over)> on_drag_over;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Fit();
    bool fits_text_ = false;
};

}  // namespace forms
