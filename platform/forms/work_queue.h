#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class QObject;

namespace forms {

// The window's event work, run one piece at a time on the window's thread, in the order it
// came, and never inside another piece: an event that arrives while work is in hand (its
// pixels computed off the thread, the events running meanwhile) waits its turn here.
class WorkQueue {
public:
    WorkQueue();
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // Runs `work` after the event that posts it has returned, behind what already waits,
    // and once no message box is shown. `files`: how many files the work is for.
    void Post(std::function<void()> work, std::size_t files = 0);
    // Runs `work` at once when nothing is in hand or waiting, else posts it.
    void RunOrPost(std::function<void()> work);

    // How many files the work that waits is for.
    std::size_t WaitingFiles() const { return waiting_files_; }
    // Nothing in hand and nothing waiting.
    bool Idle() const { return depth_ == 0 && waiting_.empty(); }
    // Whether work is in hand: a posted piece, or a handler called directly.
    bool Working() const { return depth_ > 0; }
    // Forgets what waits; what is in hand goes on to its end.
    void DropWaiting() {
        waiting_.clear();
        waiting_files_ = 0;
    }
    // Forgets what waits and takes nothing more, as for a window that is closing.
    void Close() {
        closed_ = true;
        DropWaiting();
    }
    // Runs `work` in place. What it throws ends it there and is told to on_failure: Qt's
    // event dispatch cannot be unwound through, so every piece of work, and every command
    // that runs outside the queue, runs through here.
    void RunCaught(const std::function<void()>& work);
    // Runs events until the queue is idle. Called from inside a piece of work, it returns at
    // once, since the queue cannot empty before that piece ends.
    void WaitUntilIdle();

    // Marks work in hand for as long as it lives, so that a handler called directly keeps
    // posted work from starting inside it.
    class InHand {
    public:
        explicit InHand(WorkQueue& queue);
        ~InHand();
        InHand(const InHand&) = delete;
        InHand& operator=(const InHand&) = delete;

    private:
        WorkQueue& queue_;
    };

    // Told, in Russian, why a piece of work ended early; the next piece runs as usual.
    std::function<void(const std::string& reason)> on_failure;
    // Told when the queue turns busy (true) and when it is idle again (false).
    std::function<void(bool busy)> on_busy;

private:
    void Enter();
    void Leave();
    void ScheduleNext();
    void RunNext();
    void NotifyBusy();

    struct Waiting {
        std::function<void()> work;
        std::size_t files;
    };
    std::deque<Waiting> waiting_;
    std::size_t waiting_files_ = 0;
    int depth_ = 0;
    bool scheduled_ = false;
    bool busy_ = false;
    bool closed_ = false;
    // The receiver of the posted calls; they die with it.
    std::unique_ptr<QObject> context_;
};

}  // namespace forms
