#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/forms/control.h"

class QLabel;
class QRect;
class QString;

namespace forms {

// A one-line bar along the bottom of a window: text the user can select, of which one part
// may be a link that a click opens. A text longer than the bar is shortened in its middle,
// and shown whole in the bar's tooltip.
class StatusLine : public Control {
public:
    explicit StatusLine(QWidget* parent = nullptr);
    ~StatusLine() override;
    // Qt's label, for what only forms and the tests look at.
    QLabel& label() const;

    // Shows `text`; where it holds `link` (the first time), that part is drawn as a link,
    // and a click on it hands `target` to on_open. An empty link: plain text.
    void Show(std::string_view text, std::string_view link = {}, std::string_view target = {});
    // The whole text, without the link's markup, however much of it the bar shows.
    std::string Text() const { return text_; }
    // What the bar shows of it.
    QString ShownText() const;
    // What a click on the link opens; empty when there is no link.
    std::string Target() const { return target_; }
    // Where the link lies, in the bar's own pixels; empty when there is none.
    QRect LinkRect() const;

    std::function<void(const std::string& target)> on_open;

private:
    class Widget;  // what Qt paints, with the parts of the text it shows
    Widget& Bar() const;

    std::string text_;
    std::string link_;
    std::string target_;
    std::size_t link_at_ = 0;
};

}  // namespace forms
