/*
 * Builds a fixed-size window from a menu bar, a client area and a status line, and ties its
 * commands and its closing to the work queue. Commands run at once through RunCaught, while the
 * queue reports back through on_busy and on_failure. A close may take two passes: with work in
 * hand, closeEvent notes the request and ignores the event, and WorkBusy posts another close when
 * the queue falls idle. Stop takes the same path with close_requested_ already set, so
 * on_query_unload is not asked.
 */
#include "platform/forms/window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <memory>

#include "platform/forms/busy_cursor.h"
#include "platform/forms/keep_unmaximized.h"
#include "platform/forms/lazy_icon.h"
#include "platform/forms/message_box.h"
#include "platform/forms/qt_convert.h"

namespace forms {

class Window::Widget final : public QWidget {
public:
    // CustomizeWindowHint drops the default title bar buttons, so only the hints listed after it
    // apply. The Window is still being built here: its reference may be stored, not used.
    explicit Widget(Window& window)
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
          menu_bar_(this),
          client_(this),
          open_menu_bar_(QKeySequence(Qt::Key_F10), this),
          window_(window) {}

    QMenuBar menu_bar_;
    QWidget client_;
    QShortcut open_menu_bar_;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Window& window_;
};

Window::Window(int client_width, int client_height, std::string_view title)
    : Control(std::make_unique<Widget>(*this)),
      status_line_(&widget()),
      client_width_(client_width),
      client_height_(client_height) {
    Widget& top = Top();
    top.setWindowTitle(detail::Qs(title));
    // The bar must stay inside the window: FitFrame reserves its height and eventFilter handles
    // its keys.
    top.menu_bar_.setNativeMenuBar(false);
    top.client_.setAutoFillBackground(true);
    work_.on_busy = [this](bool busy) { WorkBusy(busy); };
    work_.on_failure = [this](const std::string& reason) {
        status_line_.Show(reason);
        MsgBox(reason, MsgIcon::Warning);
    };
    QObject::connect(&top.open_menu_bar_, &QShortcut::activated, &top, [this] { OpenMenuBar(); });
    // The filter sees the menu bar's key presses before the bar itself does.
    top.menu_bar_.installEventFilter(&top);
    KeepUnmaximized(top);
    FitFrame();
}

Window::Widget& Window::Top() const {
    return static_cast<Widget&>(widget());
}

QWidget& Window::client() const {
    return Top().client_;
}

QMenuBar& Window::menu_bar() const {
    return Top().menu_bar_;
}

Window::~Window() {
    // The boxes that a stop ended belong to this window's end.
    if (stopped_)
        SetMessageBoxesEnded(false);
}

MenuCommand* Window::AddMenuCommand(std::string_view caption, std::function<void()> on_click,
                                    std::initializer_list<std::string_view> keys) {
    QAction* action = Top().menu_bar_.addAction(detail::Qs(caption));
    QList<QKeySequence> shortcuts;
    for (std::string_view key : keys)
        shortcuts.append(QKeySequence(detail::Qs(key), QKeySequence::PortableText));
    action->setShortcuts(shortcuts);
    // RunCaught stops exceptions but does not mark work in hand, so a command can run while a
    // queued piece is still going. A handler that must wait its turn has to post to work().
    QObject::connect(action, &QAction::triggered, &widget(), [this, handler = std::move(on_click)] {
        if (handler)
            work_.RunCaught(handler);
    });
    FitFrame();
    return action;
}

MenuCommand* Window::AddKeyCommand(std::initializer_list<std::string_view> keys,
                                   std::function<void()> on_press) {
    // The window owns it, as Qt parents do.
    QAction* action = std::make_unique<QAction>(&widget()).release();
    QList<QKeySequence> shortcuts;
    for (std::string_view key : keys)
        shortcuts.append(QKeySequence(detail::Qs(key), QKeySequence::PortableText));
    action->setShortcuts(shortcuts);
    // The shortcuts work only once a widget holds the action; being its child is not enough.
    widget().addAction(action);
    QObject::connect(action, &QAction::triggered, &widget(), [this, handler = std::move(on_press)] {
        if (handler)
            work_.RunCaught(handler);
    });
    return action;
}

void Window::SetBackColor(gdi::Pixel colour) {
    QPalette colours = client().palette();
    colours.setColor(QPalette::Window, detail::ToQColor(colour));
    client().setPalette(colours);
}

void Window::SetIcon(std::span<const std::string_view> files) {
    widget().setWindowIcon(LazyIcon(files));
}

// Stacks the three parts and derives the outer size from them, so the client area keeps its exact
// size whatever the fonts. With a menu 22 high, a client area of 400 and a font height of 14, the
// status line is 20 high, starts at 422, and the window is 442 high.
void Window::FitFrame() {
    Widget& top = Top();
    const int menu_height = top.menu_bar_.sizeHint().height();
    const int status_height = status_line_.widget().fontMetrics().height() + 6;
    top.menu_bar_.setGeometry(0, 0, client_width_, menu_height);
    top.client_.setGeometry(0, menu_height, client_width_, client_height_);
    status_line_.widget().setGeometry(0, menu_height + client_height_, client_width_,
                                      status_height);
    top.setFixedSize(client_width_, menu_height + client_height_ + status_height);
}

void Window::OpenMenuBar() {
    QMenuBar& bar = Top().menu_bar_;
    const QList<QAction*> commands = bar.actions();
    if (commands.isEmpty())
        return;
    bar.setFocus(Qt::ShortcutFocusReason);
    bar.setActiveAction(commands.first());
}

bool Window::Widget::eventFilter(QObject* watched, QEvent* event) {
    // The menu bar moves among its commands by itself but runs only those with a submenu;
    // ours have none.
    if (watched == &menu_bar_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QAction* command = menu_bar_.activeAction();
        if (command && !command->menu() &&
            (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
            // The bar gives up the keyboard before the command runs, since the command may show a
            // box or move the focus. Returning true then keeps the key from the bar.
            menu_bar_.setActiveAction(nullptr);
            menu_bar_.clearFocus();
            command->trigger();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Window::WorkBusy(bool busy) {
    if (busy) {
        widget().setCursor(BusyCursor(widget()));
        return;
    }
    widget().unsetCursor();
    // Posted rather than called, because this runs inside the queue's Leave, which should return
    // before the window closes.
    if (close_requested_)
        QMetaObject::invokeMethod(
            &widget(), [this] { widget().close(); }, Qt::QueuedConnection);
}

void Window::Show() {
    FitFrame();
    QWidget& top = widget();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        top.move(area.center() - QPoint(top.width() / 2, top.height() / 2));
    }
    top.show();
}

void Window::Stop() {
    close_requested_ = true;
    // The queue is emptied before the boxes are ended: it holds work back while a box is shown,
    // and that work must not start when the box goes.
    work_.Close();
    stopped_ = true;
    SetMessageBoxesEnded(true);
    // Once the boxes' own waits have returned.
    QMetaObject::invokeMethod(
        &widget(), [this] { widget().close(); }, Qt::QueuedConnection);
}

void Window::Widget::closeEvent(QCloseEvent* event) {
    Window& w = window_;
    // A close repeated after the work has ended finds close_requested_ set, so the user is not
    // asked a second time.
    if (!w.close_requested_ && w.on_query_unload && w.on_query_unload()) {
        event->ignore();
        return;
    }
    // The work in hand may still use the window, so the close is put off; WorkBusy(false) brings
    // it back.
    if (w.work_.Working()) {
        w.close_requested_ = true;
        w.work_.Close();
        event->ignore();
        return;
    }
    // Closing the queue first keeps posted work from starting once on_unload has run.
    w.work_.Close();
    if (w.on_unload)
        w.on_unload();
    event->accept();
}

}  // namespace forms
