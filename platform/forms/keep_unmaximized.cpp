#include "platform/forms/keep_unmaximized.h"

#include <memory>

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace forms {

namespace {

constexpr Qt::WindowStates kFilling = Qt::WindowMaximized | Qt::WindowFullScreen;

class Unmaximizer final : public QObject {
public:
    explicit Unmaximizer(QWidget& top) : QObject(&top), top_(top) { top.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &top_ && event->type() == QEvent::Show)
            Watch();
        // The compositor's own word on the state comes as a spontaneous event; a state the
        // program or the title bar asks for is not yet the compositor's.
        else if (watched == window_ && event->type() == QEvent::WindowStateChange &&
                 event->spontaneous())
            Reported(window_->windowStates());
        return false;
    }

private:
    void Watch() {
        QWindow* window = top_.windowHandle();
        if (!window || window == window_)
            return;
        window_ = window;
        window->installEventFilter(this);
        // Emitted as the request leaves, before the compositor answers it: the size it will
        // tell must be one the window may take.
        connect(window, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            if (kFilling & state)
                Lift();
        });
    }

    void Lift() {
        if (lifted_)
            return;
        lifted_ = true;
        bound_ = top_.maximumSize();
        normal_ = top_.size();
        top_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

    void Reported(Qt::WindowStates states) {
        if (states & kFilling) {
            // Once the event has been seen through, so that the widget's state is the
            // compositor's when it is asked back.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (top_.windowState() & kFilling)
                        top_.setWindowState(top_.windowState() & ~kFilling);
                },
                Qt::QueuedConnection);
        } else if (lifted_) {
            lifted_ = false;
            // The compositor leaves the normal size to the window, which may not have seen
            // its own resize yet.
            top_.resize(normal_);
            top_.setMaximumSize(bound_);
        }
    }

    QWidget& top_;
    QPointer<QWindow> window_;
    bool lifted_ = false;
    QSize bound_;
    QSize normal_;
};

}  // namespace

void KeepUnmaximized(QWidget& top) {
    // Owned by the window, as Qt parents do.
    (void)std::make_unique<Unmaximizer>(top).release();
}

}  // namespace forms
