/*
 * Spreads numbered tasks over the calling thread and helper threads that are kept between jobs.
 * RunTasks does a trivial job in place and passes others to the single Pool, whose Run publishes
 * the job under lock_, wakes the helpers, works along as worker 0 and waits for the last helper to
 * report. The run_lock_ mutex admits one job at a time and is held to its end, so a task must not
 * start a pooled job itself.
 */
#include "platform/gdi/stretch_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/gdi/stretch_workers.h"

namespace gdi {

namespace {

std::atomic<int> g_workers{0};

int DefaultWorkers() {
    // The library may answer 0 when the number of hardware threads is unknown.
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Threads that sleep between stretches, so that a call pays a wake-up, not a thread start.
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

    void Run(int count, int workers, detail::TaskFn fn, void* context) {
        std::lock_guard one_job(run_lock_);
        Grow(workers - 1);
        // With workers 4 and 7 threads kept from a wider job this gives 3, and threads 4 to 7
        // sleep on.
        const int helpers = std::min<int>(workers - 1, int(threads_.size()));
        {
            std::lock_guard guard(lock_);
            fn_ = fn;
            context_ = context;
            count_ = count;
            next_.store(0, std::memory_order_relaxed);
            helpers_ = helpers;
            // Counted before anyone wakes, so a late helper is waited for even if no task is left;
            // that is what lets Work read the job's fields without lock_.
            busy_ = helpers;
            ++generation_;
        }
        if (helpers > 0)
            wake_.notify_all();
        Work(0);
        std::unique_lock guard(lock_);
        done_.wait(guard, [&] { return busy_ == 0; });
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
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock guard(lock_);
                // A new thread has seen 0 while generation_ may be 7, but its index lies above the
                // old helpers_, so it cannot join the finished job.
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
        // With 3 tasks and two threads the counter hands out 0, 1 and 2, then 3 and 4 end the two
        // loops.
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
    detail::TaskFn fn_ = nullptr;
    void* context_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
};

}  // namespace

void SetStretchWorkers(int count) noexcept {
    g_workers.store(std::max(0, count));
}

int StretchWorkers() noexcept {
    const int count = g_workers.load();
    return count > 0 ? count : DefaultWorkers();
}

namespace detail {

void RunTasks(int count, int workers, TaskFn fn, void* context) noexcept {
    if (workers <= 1 || count <= 1) {
        for (int task = 0; task < count; ++task)
            fn(context, task, 0);
        return;
    }
    Pool::Instance().Run(count, workers, fn, context);
}

}  // namespace detail

}  // namespace gdi
