#pragma once

class QWidget;

namespace forms {

// Keeps a top-level window of bounded size out of the maximized and full-screen states.
// Where the compositor leaves the title bar to Qt (Weston, GNOME), Qt 6.4 draws a maximize
// button whatever the window's hints say, and Weston ends the program's connection, and with
// it the program, when a maximized window keeps a size other than the one it was told. So
// the window takes that size while the compositor holds it maximized, asks to be normal
// again at once, and has its bounds back once it is.
void KeepUnmaximized(QWidget& top);

}  // namespace forms
