#pragma once

namespace forms {

// The decimal separator of the system's locale, when it is one byte; otherwise '.'.
char DecimalSeparator();

// Lets the window handle the events that are already waiting, once, and returns.
void DoEvents();

}  // namespace forms
