/*
 * Gives freed heap memory back to the system after a quiet spell. Each call sets one shared
 * deadline anew; a background thread, started on first use, sleeps until it passes and then trims.
 * One mutex guards the deadline and the stop flag.
 */
#include "platform/kernel/idle_trim.h"

#include <malloc.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace kernel {

namespace {

using Clock = std::chrono::steady_clock;

class Trimmer {
public:
    static Trimmer& Instance() {
        static Trimmer trimmer;
        return trimmer;
    }

    ~Trimmer() {
        {
            // Under the lock, so that Loop cannot miss the stop between testing it and starting to
            // wait.
            std::lock_guard guard(lock_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

    void Postpone(std::chrono::milliseconds idle) {
        std::lock_guard guard(lock_);
        deadline_ = Clock::now() + idle;
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { Loop(); });
            } catch (const std::system_error&) {
                malloc_trim(0);  // no thread: give the memory back now
            }
        }
        wake_.notify_one();
    }

private:
    void Loop() {
        std::unique_lock guard(lock_);
        while (!stop_) {
            if (!deadline_) {
                wake_.wait(guard);
                continue;
            }
            // With 3 s of idle, calls at 0 s and 2 s put the trim at 5 s. The clock is read again
            // because Postpone may move the deadline before the timed-out wait retakes the lock.
            if (wake_.wait_until(guard, *deadline_) == std::cv_status::timeout && deadline_ &&
                Clock::now() >= *deadline_) {
                // Cleared before unlocking, so a deadline set during the trim survives.
                deadline_.reset();
                guard.unlock();
                malloc_trim(0);
                guard.lock();
            }
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::optional<Clock::time_point> deadline_;
    std::thread thread_;
    bool stop_ = false;
};

}  // namespace

void ConfigureAllocator() noexcept {
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    mallopt(M_ARENA_MAX, 1);
}

void TrimMemoryWhenIdle(std::chrono::milliseconds idle) noexcept {
    Trimmer::Instance().Postpone(idle);
}

}  // namespace kernel
