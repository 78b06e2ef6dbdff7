#pragma once

#include <memory>

class QWidget;

namespace forms {

// What every control is on the screen: a widget of Qt's, which the control owns and which
// only forms and the tests look into, so that the window's code is written against the
// controls alone. The widget is placed, shown and put in the tab order through it.
class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    QWidget& widget() const { return *widget_; }
    // A control goes wherever a widget is asked for: placing it, a tab order, a drop.
    operator QWidget&() const { return *widget_; }

protected:
    explicit Control(std::unique_ptr<QWidget> widget);

private:
    std::unique_ptr<QWidget> widget_;
};

}  // namespace forms
