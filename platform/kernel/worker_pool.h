#pragma once

#include <type_traits>

// One set of worker threads for every piece of work that spreads over cores: stretching,
// colour conversion, band decoding, encoding. The threads are made on first need and then
// sleep between jobs, so a job pays a wake-up, not a thread start.
namespace kernel {

// One unit of work: `task` of the job, run on worker `worker` (0 is the calling thread), so
// that each worker can keep scratch memory of its own. It must not throw.
using TaskFn = void (*)(void* context, int task, int worker);

// Runs tasks 0 to count - 1 spread over up to `workers` threads, the calling thread among
// them, and returns once every task has finished. Tasks are handed out in order, each to the
// first worker free. A job started from inside a task, or while another thread's job runs,
// runs on its calling thread alone, so jobs never wait for each other. If the system refuses
// a thread, the work goes to those that exist.
void RunTasks(int count, int workers, TaskFn fn, void* context) noexcept;

// The same with a callable taking (task, worker).
template <class Body>
void RunTasks(int count, int workers, Body& body) noexcept {
    static_assert(std::is_invocable_v<Body&, int, int>);
    RunTasks(
        count, workers,
        [](void* context, int task, int worker) { (*static_cast<Body*>(context))(task, worker); },
        &body);
}

// How many threads a job may spread over, the calling thread included: by default one per
// processor this process may run on. A count of 0 or below restores the default.
void SetWorkerCount(int count) noexcept;
int WorkerCount() noexcept;

// While it lives, WorkerCount answers 1 on the thread that made it (when `alone`): for a
// thread that is one of as many as there are workers, each doing whole jobs of its own side
// by side, so that no core is free for the pieces its jobs would be cut into, and cutting
// them (a JPEG's scan searched for places to split) would only cost.
class ScopedAloneOnThisThread {
public:
    explicit ScopedAloneOnThisThread(bool alone) noexcept;
    ~ScopedAloneOnThisThread();
    ScopedAloneOnThisThread(const ScopedAloneOnThisThread&) = delete;
    ScopedAloneOnThisThread& operator=(const ScopedAloneOnThisThread&) = delete;

private:
    bool previous_;
};

// Sets the worker count for its own lifetime and puts the previous setting back after, so a
// test or benchmark that stops half-way leaves no changed count to the next one.
class ScopedWorkerCount {
public:
    explicit ScopedWorkerCount(int count) noexcept;
    ~ScopedWorkerCount();
    ScopedWorkerCount(const ScopedWorkerCount&) = delete;
    ScopedWorkerCount& operator=(const ScopedWorkerCount&) = delete;

private:
    int previous_;
};

}  // namespace kernel
