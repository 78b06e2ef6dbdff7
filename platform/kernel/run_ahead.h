#pragma once

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/kernel/worker_pool.h"

namespace kernel {

// The bytes that work run ahead may hold at once: a quarter of the machine's memory, and
// never more than 1 GB.
std::size_t RunAheadCap() noexcept;

// Sets the cap for its own lifetime, for a test that shows it is kept.
class ScopedRunAheadCap {
public:
    explicit ScopedRunAheadCap(std::size_t bytes) noexcept;
    ~ScopedRunAheadCap();
    ScopedRunAheadCap(const ScopedRunAheadCap&) = delete;
    ScopedRunAheadCap& operator=(const ScopedRunAheadCap&) = delete;

private:
    std::size_t previous_;
};

// Jobs 0 to count - 1 run ahead of the one who takes their results, in order, on threads
// of their own, as far as a budget of memory allows. Each job first tells its cost (its
// peak memory, from what it can learn cheaply) and is admitted in order: while the costs of
// the jobs admitted and not yet released, its own added, stay within `cap`, or when nothing
// but the result in hand is held, so that a job larger than the cap still runs, alone.
// The taker releases a result once it no longer holds it. Jobs run no further ahead of the
// taker than twice the threads, which keeps every thread busy while the taker converts the
// result in hand: further would hold memory for no speed. With at least as many jobs as
// threads, each thread has a core of its own, and the work of its jobs is not spread over
// the worker pool (kernel::ScopedAloneOnThisThread); with fewer, the jobs share the pool.
template <class T>
class RunAhead {
public:
    // `cost(i)` and `job(i)` run on the threads; `cost` answering nothing means "unknown",
    // which is counted as the whole cap.
    RunAhead(std::size_t count, int threads, std::size_t cap,
             std::function<std::optional<std::size_t>(std::size_t)> cost,
             std::function<T(std::size_t)> job)
        : count_(count),
          cap_(cap),
          most_ahead_(2 * std::size_t(std::max(1, threads))),
          alone_(count >= std::size_t(std::max(1, threads))),
          cost_(std::move(cost)),
          job_(std::move(job)),
          slots_(count) {
        const int wanted = std::max(1, std::min(threads, int(count)));
        for (int t = 0; t < wanted; ++t) {
            try {
                threads_.emplace_back([this] { Loop(); });
                pthread_setname_np(threads_.back().native_handle(), "uzhimchik-ahead");
            } catch (const std::system_error&) {
                break;
            } catch (const std::bad_alloc&) {
                break;
            }
        }
    }

    // Jobs not yet begun are forgotten; those running are waited for.
    ~RunAhead() {
        {
            std::lock_guard guard(lock_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    RunAhead(const RunAhead&) = delete;
    RunAhead& operator=(const RunAhead&) = delete;

    std::size_t size() const { return count_; }

    // Waits for job `index`'s result and hands it over; each is taken once. Without a
    // thread to run it (the system refused every one), the job runs here.
    T Take(std::size_t index) {
        if (threads_.empty())
            return job_(index);
        std::unique_lock guard(lock_);
        waited_ = index;
        taken_ = std::max(taken_, index + 1);
        changed_.notify_all();
        changed_.wait(guard, [&] { return slots_[index].result.has_value(); });
        T result = std::move(*slots_[index].result);
        slots_[index].result.reset();
        return result;
    }

    // The results before `index` are held no more: their costs leave the budget.
    void ReleaseBefore(std::size_t index) {
        {
            std::lock_guard guard(lock_);
            for (; released_ < std::min(index, admitted_); ++released_)
                held_ -= slots_[released_].cost;
        }
        changed_.notify_all();
    }

    // The most that the admitted jobs' costs have added up to at once.
    std::size_t PeakHeld() const {
        std::lock_guard guard(lock_);
        return peak_held_;
    }

private:
    struct Slot {
        std::size_t cost = 0;
        std::optional<T> result;
    };

    void Loop() {
        const ScopedAloneOnThisThread alone(alone_);
        std::unique_lock guard(lock_);
        while (!stop_ && claimed_ < count_) {
            const std::size_t index = claimed_++;
            guard.unlock();
            const std::size_t cost = std::min(cost_(index).value_or(cap_), cap_);
            guard.lock();
            // Admitted in order, so that a job never waits for the budget of a later one.
            changed_.wait(guard, [&] {
                return stop_ || (admitted_ == index && index < taken_ + most_ahead_ &&
                                 (held_ + cost <= cap_ || Alone(index)));
            });
            if (stop_)
                return;
            slots_[index].cost = cost;
            held_ += cost;
            peak_held_ = std::max(peak_held_, held_);
            ++admitted_;
            changed_.notify_all();
            guard.unlock();
            T result = job_(index);
            guard.lock();
            slots_[index].result.emplace(std::move(result));
            changed_.notify_all();
        }
    }

    // Whether nothing is held but the result in the taker's hand, and the taker waits for
    // this job.
    bool Alone(std::size_t index) const { return waited_ == index && admitted_ - released_ <= 1; }

    const std::size_t count_;
    const std::size_t cap_;
    const std::size_t most_ahead_;
    const bool alone_;  // each thread on a core of its own
    const std::function<std::optional<std::size_t>(std::size_t)> cost_;
    const std::function<T(std::size_t)> job_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;
    std::size_t claimed_ = 0;   // jobs a thread has taken up
    std::size_t taken_ = 0;     // jobs whose results the taker has asked for
    std::size_t admitted_ = 0;  // jobs let into the budget, in order
    std::size_t released_ = 0;  // jobs whose results are held no more
    std::size_t held_ = 0;      // the costs of the admitted jobs not released
    std::size_t peak_held_ = 0;
    std::size_t waited_ = std::size_t(-1);  // the job the taker waits for
    bool stop_ = false;
};

}  // namespace kernel
