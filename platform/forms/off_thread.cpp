#include "platform/forms/off_thread.h"

#include <pthread.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/forms/picture_box.h"

namespace forms {

namespace {

// One thread that stays for all of the window's jobs, taken in turn. A thread made afresh
// for each job starts on whichever core is idlest, with cold caches and, on many machines,
// a clock still coming up to speed; a thread that stays is woken on the core it last ran
// on. Measured on a 20 MP JPEG decode after a drop's other work: 58-68 ms on a new thread
// each time, 51-53 ms on this one.
class JobThread {
public:
    static JobThread& Instance() {
        static JobThread thread;
        return thread;
    }

    ~JobThread() {
        {
            std::lock_guard guard(lock_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

    // False, leaving `job` to the caller, when there is no thread and none can be made.
    bool Post(std::function<void()> job) {
        std::lock_guard guard(lock_);
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { Loop(); });
            } catch (const std::system_error&) {
                return false;
            }
            pthread_setname_np(thread_.native_handle(), "uzhimchik-job");
        }
        jobs_.push_back(std::move(job));
        wake_.notify_one();
        return true;
    }

private:
    JobThread() = default;

    void Loop() {
        std::unique_lock guard(lock_);
        for (;;) {
            wake_.wait(guard, [this] { return stop_ || !jobs_.empty(); });
            if (jobs_.empty())
                return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            guard.unlock();
            job();
            guard.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::thread thread_;
    bool stop_ = false;
};

}  // namespace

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
        std::mutex lock;
        std::condition_variable finished;
        std::atomic<bool> done = false;
        auto task = [&] {
            try {
                job();
            } catch (...) {
                failure = std::current_exception();
            }
            // By name: no slot object shared between the two threads.
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
            std::lock_guard guard(lock);
            done = true;
            finished.notify_one();
        };
        if (!JobThread::Instance().Post(task)) {
            task();  // no thread to be had: the window waits instead
        } else {
            // The loop also ends early when the application quits; the job is then waited
            // for here, so the file in hand is still finished.
            if (!done)
                loop.exec();
            std::unique_lock guard(lock);
            finished.wait(guard, [&] { return done.load(); });
        }
    }
    for (PictureBox* box : lent)
        box->SetLent(false);
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace forms
