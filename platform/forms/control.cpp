/*
 * Takes over the widget; deleting it needs QWidget's full type, included here.
 */
#include "platform/forms/control.h"

#include <QWidget>

namespace forms {

Control::Control(std::unique_ptr<QWidget> widget) : widget_(std::move(widget)) {}

Control::~Control() = default;

}  // namespace forms
