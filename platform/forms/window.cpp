#include "platform/forms/window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <memory>

#include "platform/forms/message_box.h"
#include "platform/forms/qt_convert.h"

namespace forms {

Window::Window(int client_width, int client_height, std::string_view title)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      menu_bar_(this),
      client_(this),
      status_line_(this),
      open_menu_bar_(QKeySequence(Qt::Key_F10), this),
      client_width_(client_width),
      client_height_(client_height) {
    setWindowTitle(detail::Qs(title));
    menu_bar_.setNativeMenuBar(false);
    client_.setAutoFillBackground(true);
    work_.on_busy = [this](bool busy) { WorkBusy(busy); };
    work_.on_failure = [this](const std::string& reason) {
        status_line_.Show(reason);
        MsgBox(reason, MsgIcon::Warning);
    };
    QObject::connect(&open_menu_bar_, &QShortcut::activated, this, [this] { OpenMenuBar(); });
    menu_bar_.installEventFilter(this);
    FitFrame();
}

Window::~Window() {
    // The boxes that a stop ended belong to this window's end.
    if (stopped_)
        SetMessageBoxesEnded(false);
}

MenuCommand* Window::AddMenuCommand(std::string_view caption, std::function<void()> on_click,
                                    std::initializer_list<std::string_view> keys) {
    QAction* action = menu_bar_.addAction(detail::Qs(caption));
    QList<QKeySequence> shortcuts;
    for (std::string_view key : keys)
        shortcuts.append(QKeySequence(detail::Qs(key), QKeySequence::PortableText));
    action->setShortcuts(shortcuts);
    QObject::connect(action, &QAction::triggered, this, [this, handler = std::move(on_click)] {
        if (handler)
            work_.RunCaught(handler);
    });
    FitFrame();
    return action;
}

MenuCommand* Window::AddKeyCommand(std::initializer_list<std::string_view> keys,
                                   std::function<void()> on_press) {
    // The window owns it, as Qt parents do.
    QAction* action = std::make_unique<QAction>(this).release();
    QList<QKeySequence> shortcuts;
    for (std::string_view key : keys)
        shortcuts.append(QKeySequence(detail::Qs(key), QKeySequence::PortableText));
    action->setShortcuts(shortcuts);
    addAction(action);
    QObject::connect(action, &QAction::triggered, this, [this, handler = std::move(on_press)] {
        if (handler)
            work_.RunCaught(handler);
    });
    return action;
}

void Window::SetBackColor(gdi::Pixel colour) {
    QPalette colours = client_.palette();
    colours.setColor(QPalette::Window, detail::ToQColor(colour));
    client_.setPalette(colours);
}

void Window::SetIcon(std::span<const std::string_view> files) {
    QIcon icon;
    for (std::string_view file : files)
        icon.addFile(detail::Qs(file));
    setWindowIcon(icon);
}

void Window::FitFrame() {
    const int menu_height = menu_bar_.sizeHint().height();
    const int status_height = status_line_.fontMetrics().height() + 6;
    menu_bar_.setGeometry(0, 0, client_width_, menu_height);
    client_.setGeometry(0, menu_height, client_width_, client_height_);
    status_line_.setGeometry(0, menu_height + client_height_, client_width_, status_height);
    setFixedSize(client_width_, menu_height + client_height_ + status_height);
}

void Window::OpenMenuBar() {
    const QList<QAction*> commands = menu_bar_.actions();
    if (commands.isEmpty())
        return;
    menu_bar_.setFocus(Qt::ShortcutFocusReason);
    menu_bar_.setActiveAction(commands.first());
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
    // The menu bar moves among its commands by itself but runs only those with a submenu;
    // ours have none.
    if (watched == &menu_bar_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QAction* command = menu_bar_.activeAction();
        if (command && !command->menu() &&
            (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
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
        setCursor(Qt::BusyCursor);
        return;
    }
    unsetCursor();
    if (close_requested_)
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
}

void Window::Show() {
    FitFrame();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
}

void Window::Stop() {
    close_requested_ = true;
    work_.Close();
    stopped_ = true;
    SetMessageBoxesEnded(true);
    // Once the boxes' own waits have returned.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void Window::closeEvent(QCloseEvent* event) {
    if (!close_requested_ && on_query_unload && on_query_unload()) {
        event->ignore();
        return;
    }
    if (work_.Working()) {
        close_requested_ = true;
        work_.Close();
        event->ignore();
        return;
    }
    work_.Close();
    if (on_unload)
        on_unload();
    event->accept();
}

}  // namespace forms
