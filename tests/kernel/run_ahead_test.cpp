#include "platform/kernel/run_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

// What the jobs of a run saw: the costs held at once (admitted, not yet released by the
// taker), their peak, and which jobs ran.
struct Watch {
    std::mutex lock;
    std::vector<std::size_t> costs;
    std::vector<bool> live;
    std::vector<bool> ran;
    std::size_t held = 0;
    std::size_t peak = 0;
    std::size_t most_live = 0;
    std::size_t live_beside_large = 0;

    explicit Watch(std::vector<std::size_t> c)
        : costs(std::move(c)), live(costs.size()), ran(costs.size()) {}

    void Start(std::size_t i, std::size_t cap) {
        std::lock_guard guard(lock);
        live[i] = ran[i] = true;
        held += std::min(costs[i], cap);
        peak = std::max(peak, held);
        const auto count = std::size_t(std::count(live.begin(), live.end(), true));
        most_live = std::max(most_live, count);
        if (costs[i] > cap)
            live_beside_large = std::max(live_beside_large, count - 1);
    }
    void ReleaseBefore(std::size_t index, std::size_t cap) {
        std::lock_guard guard(lock);
        for (std::size_t i = 0; i < index; ++i)
            if (live[i]) {
                live[i] = false;
                held -= std::min(costs[i], cap);
            }
    }
};

TEST(RunAheadTest, ResultsComeInOrderOnAnyNumberOfThreads) {
    for (const int threads : {1, 2, 15}) {
        SCOPED_TRACE(threads);
        // Later jobs are quicker, so they finish first when they run at once.
        kernel::RunAhead<std::size_t> ahead(
            12, threads, 1000, [](std::size_t) { return std::optional<std::size_t>(1); },
            [](std::size_t i) {
                std::this_thread::sleep_for(milliseconds(12 - i));
                return i * i;
            });
        for (std::size_t i = 0; i < ahead.size(); ++i) {
            EXPECT_EQ(ahead.Take(i), i * i);
            ahead.ReleaseBefore(i);
        }
    }
}

TEST(RunAheadTest, JobsRunAheadWithinTheCapAndOneLargerThanItRunsAlone) {
    constexpr std::size_t kCap = 70;
    // Unknown costs count as the whole cap; the 500 is larger than it.
    const std::vector<std::size_t> costs = {30, 30, 30, 20, 500, 30, 10, 10, 10, 70, 30};
    Watch watch(costs);
    {
        kernel::RunAhead<int> ahead(
            costs.size(), 8, kCap,
            [&](std::size_t i) -> std::optional<std::size_t> {
                if (costs[i] == 70)
                    return std::nullopt;
                return costs[i];
            },
            [&](std::size_t i) {
                watch.Start(i, kCap);
                std::this_thread::sleep_for(milliseconds(3));
                return int(i);
            });
        for (std::size_t i = 0; i < costs.size(); ++i) {
            // The taker waits a little, so that the jobs have time to run ahead.
            std::this_thread::sleep_for(milliseconds(5));
            EXPECT_EQ(ahead.Take(i), int(i));
            // The taker no longer holds the results before the one in hand.
            watch.ReleaseBefore(i, kCap);
            ahead.ReleaseBefore(i);
        }
        EXPECT_LE(ahead.PeakHeld(), 2 * kCap);
    }
    // Several at once, never more than the cap between them, but for the large one, which
    // ran beside nothing but the result in hand.
    EXPECT_GE(watch.most_live, 3u);
    EXPECT_LE(watch.live_beside_large, 1u);
    EXPECT_LE(watch.peak, kCap + 30);
}

TEST(RunAheadTest, AnEndBeforeTheLastTakeForgetsTheJobsNotBegun) {
    std::atomic<int> ran = 0;
    {
        kernel::RunAhead<int> ahead(
            100, 4, 40, [](std::size_t) { return std::optional<std::size_t>(10); },
            [&](std::size_t i) {
                ++ran;
                std::this_thread::sleep_for(milliseconds(2));
                return int(i);
            });
        EXPECT_EQ(ahead.Take(0), 0);
        EXPECT_EQ(ahead.Take(1), 1);
    }
    // The two taken, and those the cap let in beside them, at most.
    EXPECT_GE(ran.load(), 2);
    EXPECT_LE(ran.load(), 6);
}

}  // namespace
