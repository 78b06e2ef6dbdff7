#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/limits.h"
#include "platform/codecs/codecs.h"
#include "platform/kernel/system_reason.h"
#include "platform/kernel/unique_fd.h"

namespace codecs {

// In Russian, as the reason reaches the user.
using kernel::SystemReason;

core::Result<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return core::Fail("Не удалось открыть файл: " + kernel::SystemReason(errno));
    const kernel::UniqueFd owner(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return core::Fail("Не удалось прочитать файл: " + kernel::SystemReason(errno));
    if (!S_ISREG(info.st_mode))
        return core::Fail("Это не файл");
    if (info.st_size > core::limits::kMaxInputBytes)
        return core::Fail("Файл больше " + std::to_string(core::limits::kMaxInputBytes >> 20) +
                          " МБ");
    std::vector<std::uint8_t> bytes(std::size_t(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return core::Fail("Не удалось прочитать файл: " + kernel::SystemReason(errno));
        if (got == 0)
            break;  // the file shrank while we read it
        done += std::size_t(got);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace codecs
