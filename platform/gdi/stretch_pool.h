#pragma once

namespace gdi::detail {

// One unit of work: `task` of the job, run on worker `worker` (0 is the calling thread), so
// that each worker can keep scratch memory of its own.
using TaskFn = void (*)(void* context, int task, int worker);

// Runs tasks 0 to count - 1 spread over up to `workers` threads, the calling thread among
// them, and returns once every task has finished. Threads are made on first need and kept;
// if the system refuses one, the work goes to those that exist.
void RunTasks(int count, int workers, TaskFn fn, void* context) noexcept;

}  // namespace gdi::detail
