/*
 * Runs posted work one piece at a time from Qt's event loop. Post stores a piece and ScheduleNext
 * queues a single call of RunNext, which runs one piece under InHand; the end of InHand schedules
 * the next. depth_ counts nested InHand marks, and nothing is started from the queue until it is
 * back at zero.
 */
#include "platform/forms/work_queue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <exception>
#include <new>
#include <utility>

#include "platform/forms/message_box.h"

namespace forms {

namespace {

// Why the work ended, for the person at the window.
std::string FailureReason(const std::exception_ptr& failure) {
    // bad_alloc is itself a std::exception, so it has to be caught first.
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "Действие прервано: не хватило памяти";
    } catch (const std::exception& error) {
        return std::string("Действие прервано из-за ошибки в программе: ") + error.what();
    } catch (...) {
        return "Действие прервано из-за ошибки в программе";
    }
}

}  // namespace

WorkQueue::WorkQueue() : context_(std::make_unique<QObject>()) {}
WorkQueue::~WorkQueue() = default;

WorkQueue::InHand::InHand(WorkQueue& queue) : queue_(queue) {
    queue_.Enter();
}
WorkQueue::InHand::~InHand() {
    queue_.Leave();
}

void WorkQueue::Post(std::function<void()> work, std::size_t files) {
    if (closed_)
        return;
    waiting_.push_back({std::move(work), files});
    waiting_files_ += files;
    ScheduleNext();
    NotifyBusy();
}

void WorkQueue::RunOrPost(std::function<void()> work) {
    if (closed_)
        return;
    if (!Idle()) {
        Post(std::move(work));
        return;
    }
    const InHand in_hand(*this);
    RunCaught(work);
}

void WorkQueue::RunCaught(const std::function<void()>& work) {
    // The failure is carried out of the catch block, so that on_failure, which may show a box and
    // run events, is called after the handler has ended.
    std::exception_ptr failure;
    try {
        work();
        return;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        const std::string reason = FailureReason(failure);
        if (on_failure)
            on_failure(reason);
    } catch (...) {
        // Telling it failed as well (memory ran out again): the work has ended all the same.
    }
}

void WorkQueue::WaitUntilIdle() {
    if (depth_ > 0)
        return;
    while (!Idle())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void WorkQueue::Enter() {
    ++depth_;
    NotifyBusy();
}

void WorkQueue::Leave() {
    --depth_;
    if (depth_ == 0)
        ScheduleNext();
    NotifyBusy();
}

void WorkQueue::ScheduleNext() {
    // scheduled_ allows one outstanding call at a time: three posts in a row queue one RunNext,
    // and each later piece is scheduled when the one before it leaves.
    if (scheduled_ || depth_ > 0 || waiting_.empty())
        return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        context_.get(), [this] { RunNext(); }, Qt::QueuedConnection);
}

void WorkQueue::RunNext() {
    scheduled_ = false;
    if (depth_ > 0 || waiting_.empty())
        return;
    // A box shown by an event outside the queue (a menu command, start-up) is waited for
    // as one shown by work in hand is.
    if (MessageBoxShown()) {
        // Stays set while the box is up, so that further posts do not register a second wait.
        scheduled_ = true;
        WhenNoMessageBox(context_.get(), [this] {
            scheduled_ = false;
            ScheduleNext();
        });
        return;
    }
    // Moved out and popped before it runs, as the work may itself post or drop what waits.
    // NotifyBusy is not called between the pop and InHand, so the last piece causes no false idle
    // report.
    std::function<void()> work = std::move(waiting_.front().work);
    waiting_files_ -= waiting_.front().files;
    waiting_.pop_front();
    const InHand in_hand(*this);
    RunCaught(work);
}

void WorkQueue::NotifyBusy() {
    const bool busy = !Idle();
    if (busy == busy_)
        return;
    busy_ = busy;
    if (on_busy)
        on_busy(busy);
}

}  // namespace forms
