#include "platform/kernel/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace kernel {

int UniqueFd::Close() noexcept {
    const int fd = std::exchange(fd_, -1);
    if (fd < 0 || ::close(fd) == 0)
        return 0;
    return errno == EINTR ? 0 : errno;  // on Linux the descriptor is freed even then
}

void UniqueFd::Reset() noexcept {
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

}  // namespace kernel
