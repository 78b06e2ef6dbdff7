/*
 * Calls POSIX write in a loop, cutting the bytes already taken off the front of the span until it
 * is empty.
 */
#include "platform/kernel/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace kernel {

int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        // Errno means something only after a negative result.
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return errno;
        if (wrote == 0)
            return EIO;
        bytes = bytes.subspan(static_cast<std::size_t>(wrote));
    }
    return 0;
}

}  // namespace kernel
