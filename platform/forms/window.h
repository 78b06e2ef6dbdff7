#pragma once

#include <QMenuBar>
#include <QWidget>
#include <functional>
#include <string_view>

#include "platform/gdi/bitmap.h"

class QAction;
class QIcon;

namespace forms {

// A top-level window of fixed size: a menu bar of plain commands above a client area of
// exactly the given size, no maximise or minimise button, centred on the screen when shown.
class Window : public QWidget {
public:
    Window(int client_width, int client_height, std::string_view title);
    ~Window() override;

    // Where the controls go; places are measured from its top-left corner.
    QWidget& client() { return client_; }
    QMenuBar& menu_bar() { return menu_bar_; }

    // A top-level menu command without a submenu.
    QAction* AddMenuCommand(std::string_view caption, std::function<void()> on_click);

    void SetBackColor(gdi::Pixel colour);
    // Shows the window modelessly, centred on its screen.
    void Show();

    // Raised when the window closes; closing always goes on.
    std::function<void()> on_unload;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FitFrame();

    QMenuBar menu_bar_;
    QWidget client_;
    int client_width_;
    int client_height_;
};

}  // namespace forms
