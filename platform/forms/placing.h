#pragma once

#include <vector>

class QWidget;

// Putting controls in their containers, and the order in which Tab visits them.
namespace forms {

// Makes `control` a child of `container`, for a control that places itself.
void PutIn(QWidget& control, QWidget& container);
// Makes `control` a child of `container` at `left`, `top` with `width` × `height`, measured
// in the container's client area: inside its border, for a picture box that has one.
void Place(QWidget& control, QWidget& container, int left, int top, int width, int height);
// The same for a control that keeps its own size.
void PlaceAt(QWidget& control, QWidget& container, int left, int top);

// Places `control`, which keeps its own size, across the middle of the client area of its
// container, at `top`.
void CentreAcross(QWidget& control, int top);
// Shows or hides a control.
void SetVisible(QWidget& control, bool visible);

// Whether Tab stops at `control`: it then takes the focus by Tab alone; otherwise never.
void SetTabStop(QWidget& control, bool stop);

// The order in which Tab goes through controls: each added one follows the one before.
class TabOrder {
public:
    TabOrder& Then(QWidget& control);
    // Makes the order so; the first control that Tab stops at takes the focus when the
    // window opens. Controls that take no keys may stand in the order; Tab passes them by.
    void Apply() const;

private:
    std::vector<QWidget*> chain_;
};

}  // namespace forms
