#include "platform/kernel/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace kernel {
namespace {

// Every task runs exactly once, on a worker index below the count asked for, however the
// task count and the worker count compare.
TEST(WorkerPool, RunsEveryTaskOnceOnAWorkerItWasGiven) {
    struct Case {
        int tasks, workers;
    };
    for (const Case c : {Case{0, 4}, Case{1, 4}, Case{3, 8}, Case{100, 1}, Case{100, 3},
                         Case{1000, 16}, Case{7, 0}}) {
        std::vector<std::atomic<int>> runs(std::size_t(c.tasks));
        std::atomic<int> bad_worker{0};
        auto body = [&](int task, int worker) {
            runs[std::size_t(task)].fetch_add(1);
            if (worker < 0 || worker >= std::max(1, c.workers))
                bad_worker.fetch_add(1);
        };
        RunTasks(c.tasks, c.workers, body);
        for (int task = 0; task < c.tasks; ++task)
            EXPECT_EQ(runs[std::size_t(task)].load(), 1)
                << "task " << task << " of " << c.tasks << " on " << c.workers << " workers";
        EXPECT_EQ(bad_worker.load(), 0) << c.tasks << " tasks on " << c.workers << " workers";
    }
}

// The pool really spreads a job: tasks that wait for each other finish only if at least
// two threads run them at once.
TEST(WorkerPool, SpreadsOneJobOverSeveralThreads) {
    std::atomic<int> arrived{0};
    std::mutex lock;
    std::set<std::thread::id> threads;
    auto body = [&](int, int) {
        {
            std::lock_guard guard(lock);
            threads.insert(std::this_thread::get_id());
        }
        arrived.fetch_add(1);
        // A generous watchdog: a pool that runs one task at a time gives up here.
        for (int spin = 0; spin < 20'000 && arrived.load() < 2; ++spin)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    };
    RunTasks(2, 2, body);
    EXPECT_EQ(arrived.load(), 2);
    EXPECT_EQ(threads.size(), 2u);
}

// A task that starts a job of its own, and two threads starting jobs at once, all finish
// with every task run: nothing waits for a pool it is part of.
TEST(WorkerPool, NestedAndConcurrentJobsFinish) {
    std::atomic<int> inner_runs{0};
    auto outer = [&](int, int) {
        auto inner = [&](int, int) { inner_runs.fetch_add(1); };
        RunTasks(10, 4, inner);
    };
    std::atomic<int> other_runs{0};
    std::thread other([&] {
        for (int round = 0; round < 50; ++round) {
            auto body = [&](int, int) { other_runs.fetch_add(1); };
            RunTasks(20, 4, body);
        }
    });
    for (int round = 0; round < 50; ++round)
        RunTasks(8, 4, outer);
    other.join();
    EXPECT_EQ(inner_runs.load(), 50 * 8 * 10);
    EXPECT_EQ(other_runs.load(), 50 * 20);
}

TEST(WorkerPool, ScopedCountRestoresTheSettingItFound) {
    const int default_count = WorkerCount();
    EXPECT_GE(default_count, 1);
    {
        const ScopedWorkerCount outer(3);
        EXPECT_EQ(WorkerCount(), 3);
        {
            const ScopedWorkerCount inner(0);
            EXPECT_EQ(WorkerCount(), default_count);
        }
        EXPECT_EQ(WorkerCount(), 3);
    }
    EXPECT_EQ(WorkerCount(), default_count);
}

}  // namespace
}  // namespace kernel
