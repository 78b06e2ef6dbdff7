#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#include "platform/kernel/worker_pool.h"

// Cutting a picture into bands of whole rows that the writers encode side by side. The
// cut depends on the picture alone, never on the number of cores, so a file comes out the
// same byte for byte on any machine.
namespace codecs::encode {

struct RowBands {
    int height = 0;
    int rows_per_band = 1;

    // Bands of at least `band_bytes` of rows `row_bytes` long (one row at the least).
    static RowBands Of(int height, std::size_t row_bytes, std::size_t band_bytes) {
        const std::size_t rows =
            std::max<std::size_t>(1, band_bytes / std::max<std::size_t>(1, row_bytes));
        return {height, int(std::min<std::size_t>(rows, std::size_t(height)))};
    }
    int count() const { return (height + rows_per_band - 1) / rows_per_band; }
    int first(int band) const { return band * rows_per_band; }
    int end(int band) const { return std::min(height, (band + 1) * rows_per_band); }
};

// Runs `work(band)` for every band, spread over the shared workers, and returns when all
// have finished. `work` reports its failures through what it writes; running out of memory
// inside it is caught here and answered with false.
template <class Work>
bool RunBands(int count, Work& work) {
    std::atomic<bool> out_of_memory{false};
    auto body = [&](int band, int) {
        try {
            work(band);
        } catch (const std::bad_alloc&) {
            out_of_memory.store(true, std::memory_order_relaxed);
        }
    };
    kernel::RunTasks(count, kernel::WorkerCount(), body);
    return !out_of_memory.load();
}

// The same, and `deliver(band)` for every band in order, each as soon as it and all before
// it are done, one at a time: so a writer can hand each band's bytes over and free them
// while later bands are still being encoded, and never holds them all at once. A band
// starts only within the workers and two of the next band to deliver, so that one slow band
// (a worker the system has put aside) cannot let the finished bands after it pile up.
// `deliver` runs on whichever worker finished the band that completed the run.
template <class Work, class Deliver>
bool RunBandsInOrder(int count, Work& work, Deliver& deliver) {
    std::atomic<bool> out_of_memory{false};
    std::mutex lock;
    std::condition_variable delivered;
    std::vector<bool> done(std::size_t(count), false);
    const int workers = kernel::WorkerCount();
    const int ahead = std::max(1, workers) + 2;
    int next = 0;
    auto body = [&](int band, int) {
        {
            // Bands are handed out in order, so the one that `next` waits for is running.
            std::unique_lock wait(lock);
            delivered.wait(wait, [&] { return band < next + ahead; });
        }
        try {
            work(band);
        } catch (const std::bad_alloc&) {
            out_of_memory.store(true, std::memory_order_relaxed);
        }
        const std::lock_guard guard(lock);
        done[std::size_t(band)] = true;
        const int before = next;
        for (; next < count && done[std::size_t(next)]; ++next) {
            if (out_of_memory.load(std::memory_order_relaxed))
                continue;
            try {
                deliver(next);
            } catch (const std::bad_alloc&) {
                out_of_memory.store(true, std::memory_order_relaxed);
            }
        }
        if (next != before)
            delivered.notify_all();
    };
    kernel::RunTasks(count, workers, body);
    return !out_of_memory.load();
}

}  // namespace codecs::encode
