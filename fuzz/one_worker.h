#pragma once

#include "platform/kernel/worker_pool.h"

// Included by the fuzz targets whose code runs on the worker pool: they run on one worker.
// Threads on several cores all write the coverage counters that every instrumented branch
// shares, which slowed one GIF encode from 0.05 s to 40 s on 15 cores (and 37 s on two).
// The threaded paths have tests of their own under ThreadSanitizer.
namespace fuzz {
inline const kernel::ScopedWorkerCount kOneWorker(1);
}  // namespace fuzz
