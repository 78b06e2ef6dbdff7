#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/forms/control.h"
#include "platform/forms/status_line.h"
#include "platform/forms/work_queue.h"
#include "platform/gdi/bitmap.h"

class QAction;
class QMenuBar;

namespace forms {

// A command of the window's menu bar.
using MenuCommand = QAction;

// A top-level window of fixed size: a menu bar of plain commands above a client area of
// exactly the given size and a one-line status bar below it, no maximise or minimise
// button, centred on the screen when shown. Its event work runs through one queue; while
// work is in hand the pointer shows that the window is busy. Work or a command that throws
// ends there: the reason is shown in a box and in the status line, and the next work runs. A close
// is first put to on_query_unload, then waits for the work in hand and forgets what waits.
class Window : public Control {
public:
    Window(int client_width, int client_height, std::string_view title);
    ~Window() override;

    // Where the controls go; places are measured from its top-left corner.
    QWidget& client() const;
    QMenuBar& menu_bar() const;
    StatusLine& status_line() { return status_line_; }
    WorkQueue& work() { return work_; }
    const WorkQueue& work() const { return work_; }
    // Whether a close came while work was in hand; the window closes once it has ended.
    bool CloseRequested() const { return close_requested_; }

    // A top-level menu command without a submenu. An "&" in the caption marks the letter
    // that, with Alt, runs it; F10 takes the keyboard to the menu bar, whose arrow keys
    // choose a command and Enter runs it. `keys` are shortcuts in Qt's portable form
    // ("Ctrl+O"), which run it from anywhere in the window but a text field that takes them.
    MenuCommand* AddMenuCommand(std::string_view caption, std::function<void()> on_click,
                                std::initializer_list<std::string_view> keys = {});
    // A command that only its shortcut `keys` run, from anywhere in the window but a text
    // field that takes them; it has no place in the menu bar.
    MenuCommand* AddKeyCommand(std::initializer_list<std::string_view> keys,
                               std::function<void()> on_press);

    void SetBackColor(gdi::Pixel colour);
    // The window's icon from picture files of several sizes; the desktop picks the size.
    void SetIcon(std::span<const std::string_view> files);
    // Shows the window modelessly, centred on its screen.
    void Show();

    // Closes as a close that nothing cancels: the boxes shown are closed and no more are
    // shown, the work in hand is finished and what waits is forgotten. For a program told
    // to end (SIGTERM).
    void Stop();

    // Asked when the window is to close, once; true cancels the close. Null: it goes on.
    std::function<bool()> on_query_unload;
    // Raised when the window closes; closing always goes on.
    std::function<void()> on_unload;

private:
    class Widget;  // the top-level window of Qt's, with the menu bar and the client area
    Widget& Top() const;
    void FitFrame();

    void WorkBusy(bool busy);
    void OpenMenuBar();

    StatusLine status_line_;
    WorkQueue work_;
    bool close_requested_ = false;
    bool stopped_ = false;
    int client_width_;
    int client_height_;
};

}  // namespace forms
