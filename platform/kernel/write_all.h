#pragma once

#include <cstdint>
#include <span>

namespace kernel {

// Writes all of `bytes` to `fd`, going on after a short write or an interrupted one.
// Returns 0 when everything was written, otherwise the errno of the write that failed.
// A write that takes no byte at all would be retried for ever, so it ends the loop as EIO.
int WriteAll(int fd, std::span<const std::uint8_t> bytes);

}  // namespace kernel
