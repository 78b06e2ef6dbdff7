/*
 * Puts widgets into containers at positions counted from the container's client area, and links
 * them into a Tab order. The placing functions add the container's origin, which is zero unless it
 * is a picture box.
 */
#include "platform/forms/placing.h"

#include <QWidget>

#include "platform/forms/picture_box.h"

namespace forms {

namespace {

// Qt measures a child from its container's outer corner; a bordered box's client area
// begins inside the border.
QPoint Origin(const QWidget& container) {
    if (const PictureBox* box = PictureBox::Of(&container))
        return box->ClientOrigin();
    return {0, 0};
}

}  // namespace

void PutIn(QWidget& control, QWidget& container) {
    control.setParent(&container);
}

void Place(QWidget& control, QWidget& container, int left, int top, int width, int height) {
    // The parent comes first, because Qt moves a widget to (0, 0) and hides it when its parent
    // changes.
    control.setParent(&container);
    control.setGeometry(QRect(QPoint(left, top) + Origin(container), QSize(width, height)));
}

void PlaceAt(QWidget& control, QWidget& container, int left, int top) {
    control.setParent(&container);
    control.move(QPoint(left, top) + Origin(container));
}

void CentreAcross(QWidget& control, int top) {
    QWidget* container = control.parentWidget();
    if (!container)
        return;
    const QPoint origin = Origin(*container);
    // The border is taken off both sides: with an origin of 2, a container 104 wide and a control
    // 40 wide, inner is 100 and the control lands at 2 + 30 = 32.
    const int inner = container->width() - 2 * origin.x();
    control.move(origin + QPoint((inner - control.width()) / 2, top));
}

void SetVisible(QWidget& control, bool visible) {
    control.setVisible(visible);
}

void SetTabStop(QWidget& control, bool stop) {
    control.setFocusPolicy(stop ? Qt::TabFocus : Qt::NoFocus);
}

TabOrder& TabOrder::Then(QWidget& control) {
    chain_.push_back(&control);
    return *this;
}

void TabOrder::Apply() const {
    // Written as i + 1 so that an empty chain does not wrap below zero.
    for (std::size_t i = 0; i + 1 < chain_.size(); ++i)
        QWidget::setTabOrder(chain_[i], chain_[i + 1]);
    for (QWidget* control : chain_) {
        if (control->focusPolicy() & Qt::TabFocus) {
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

}  // namespace forms
