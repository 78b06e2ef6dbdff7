#pragma once

class QCursor;
class QWidget;

namespace forms {

// The pointer over `widget` while work is in hand. Qt's Wayland client animates the theme's
// busy pointer by the cursor surface's frame callbacks, and a frame that comes after the
// animation timer frees the callback that is still running: under load the program dies of
// it. On Wayland this is therefore the theme's busy pointer as it first shows, standing
// still; elsewhere the window system's own.
QCursor BusyCursor(const QWidget& widget);

}  // namespace forms
