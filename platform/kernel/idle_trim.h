#pragma once

#include <chrono>

namespace kernel {

// The program's allocator policy, for `main` to set before any other thread starts: large
// blocks come from the heap, and freed memory stays there until the trim. By default glibc
// maps blocks of 32 MB and more afresh each time, and each thread's own arena keeps what it
// frees out of reach of the trim. Tests and fuzzers keep glibc's defaults.
void ConfigureAllocator() noexcept;

// Keeps memory the program frees in the allocator while work comes one piece after
// another (fresh pages cost a progressive JPEG's decode up to 44 % in page faults), and
// gives it back to the system once `idle` has passed without another call.
void TrimMemoryWhenIdle(std::chrono::milliseconds idle = std::chrono::seconds(3)) noexcept;

}  // namespace kernel
