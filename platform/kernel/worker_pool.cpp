#include "platform/kernel/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace kernel {

namespace {

// 0: the default. Set only by SetWorkerCount; the raw setting, so a guard can restore it.
std::atomic<int> g_workers{0};

// Set on every thread while it runs a task, so that a job started from a task runs inline
// instead of waiting for the pool it is already part of.
thread_local bool t_in_task = false;

// Set on a thread that is one of a set doing whole jobs side by side.
thread_local bool t_alone = false;

int DefaultWorkers() {
    // The processors this process may run on (taskset, cgroups' cpusets), not all online.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, int(std::thread::hardware_concurrency()));
}

void RunInline(int count, TaskFn fn, void* context) {
    const bool outer = t_in_task;
    t_in_task = true;
    for (int task = 0; task < count; ++task)
        fn(context, task, 0);
    t_in_task = outer;
}

class Pool {
public:
    static Pool& Instance() {
        static Pool pool;
        return pool;
    }

    ~Pool() {
        {
            std::lock_guard guard(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& thread : threads_)
            thread.join();
    }

    // False when another job holds the pool; the caller then runs its tasks itself.
    bool TryRun(int count, int workers, TaskFn fn, void* context) {
        std::unique_lock one_job(run_lock_, std::try_to_lock);
        if (!one_job.owns_lock())
            return false;
        Grow(workers - 1);
        const int helpers = std::min<int>(workers - 1, int(threads_.size()));
        {
            std::lock_guard guard(lock_);
            fn_ = fn;
            context_ = context;
            count_ = count;
            next_.store(0, std::memory_order_relaxed);
            helpers_ = helpers;
            busy_ = helpers;
            ++generation_;
        }
        if (helpers > 0)
            wake_.notify_all();
        t_in_task = true;
        Work(0);
        t_in_task = false;
        std::unique_lock guard(lock_);
        done_.wait(guard, [&] { return busy_ == 0; });
        return true;
    }

private:
    // Adds threads until there are `wanted`; a refusal by the system just leaves fewer.
    void Grow(int wanted) {
        while (int(threads_.size()) < wanted) {
            try {
                const int index = int(threads_.size()) + 1;
                threads_.emplace_back([this, index] { Loop(index); });
            } catch (const std::system_error&) {
                return;
            } catch (const std::bad_alloc&) {
                return;
            }
        }
    }

    void Loop(int index) {
        t_in_task = true;
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock guard(lock_);
                wake_.wait(guard,
                           [&] { return stop_ || (generation_ != seen && index <= helpers_); });
                if (stop_)
                    return;
                seen = generation_;
            }
            Work(index);
            std::lock_guard guard(lock_);
            if (--busy_ == 0)
                done_.notify_one();
        }
    }

    void Work(int worker) {
        for (int task; (task = next_.fetch_add(1, std::memory_order_relaxed)) < count_;)
            fn_(context_, task, worker);
    }

    std::mutex run_lock_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
    std::uint64_t generation_ = 0;
    bool stop_ = false;
    int helpers_ = 0;
    int busy_ = 0;
    TaskFn fn_ = nullptr;
    void* context_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
};

}  // namespace

void RunTasks(int count, int workers, TaskFn fn, void* context) noexcept {
    if (count <= 0)
        return;
    if (workers <= 1 || count <= 1 || t_in_task ||
        !Pool::Instance().TryRun(count, std::min(workers, count), fn, context))
        RunInline(count, fn, context);
}

void SetWorkerCount(int count) noexcept {
    g_workers.store(std::max(0, count));
}

int WorkerCount() noexcept {
    if (t_alone)
        return 1;
    const int count = g_workers.load();
    if (count > 0)
        return count;
    static const int fallback = DefaultWorkers();
    return fallback;
}

ScopedAloneOnThisThread::ScopedAloneOnThisThread(bool alone) noexcept : previous_(t_alone) {
    t_alone = t_alone || alone;
}

ScopedAloneOnThisThread::~ScopedAloneOnThisThread() {
    t_alone = previous_;
}

ScopedWorkerCount::ScopedWorkerCount(int count) noexcept : previous_(g_workers.load()) {
    SetWorkerCount(count);
}

ScopedWorkerCount::~ScopedWorkerCount() {
    g_workers.store(previous_);
}

}  // namespace kernel
