#pragma once

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPoint>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <string>

// What the widget tests share: one application, and drops delivered the way a real drag
// arrives, through the top-level window, which picks the control under the point.
namespace test_support {

// The application made by the tests' main (test_main.cpp).
inline QApplication& App() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        std::abort();
    return *app;
}

// Put first among a fixture's members, so the application exists before any widget.
struct AppReady {
    AppReady() { App(); }
};

inline QMimeData* UriList(const std::string& list, QMimeData& data) {
    data.setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(list));
    return &data;
}

// Drags `data` onto the point `local` of `target` and drops it there. True when the drop
// was taken by some control.
inline bool DropAt(QWidget& target, QPoint local, const QMimeData& data) {
    QWidget* top = target.window();
    top->winId();  // the window handle routes the events to the control under the point
    QWindow* handle = top->windowHandle();
    const QPointF at = target.mapTo(top, local);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
    return drop.isAccepted();
}

}  // namespace test_support
