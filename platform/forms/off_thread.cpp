#include "platform/forms/off_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <atomic>
#include <exception>
#include <thread>

#include "platform/forms/picture_box.h"

namespace forms {

void RunOffThread(const std::function<void()>& job, std::initializer_list<PictureBox*> lent) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        job();
        return;
    }
    // What the window system was told and still holds back, such as the answer that ends
    // the drag of the drop in hand, goes out before the work begins.
    if (qobject_cast<const QGuiApplication*>(app))
        QGuiApplication::sync();
    for (PictureBox* box : lent)
        box->SetLent(true);
    std::exception_ptr failure;
    {
        QEventLoop loop;
        std::atomic<bool> done = false;
        std::jthread worker([&] {
            try {
                job();
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
            // By name: no slot object shared between the two threads.
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        });
        // The loop also ends early when the application quits; the worker is then waited
        // for here, so the file in hand is still finished.
        if (!done)
            loop.exec();
    }
    for (PictureBox* box : lent)
        box->SetLent(false);
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace forms
