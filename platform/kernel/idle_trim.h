#pragma once

#include <chrono>

namespace kernel {

// Keeps memory the program frees in the allocator while work comes one piece after
// another (fresh pages cost a progressive JPEG's decode up to 44 % in page faults), and
// gives it back to the system once `idle` has passed without another call.
void TrimMemoryWhenIdle(std::chrono::milliseconds idle = std::chrono::seconds(3)) noexcept;

}  // namespace kernel
