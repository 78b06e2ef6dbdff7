#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "core/limits.h"
#include "platform/codecs/codecs.h"
#include "platform/kernel/system_reason.h"
#include "platform/kernel/unique_fd.h"

namespace codecs {

namespace {

// What a name that is not a regular file names, for the refusal.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "Это папка, а не файл";
    if (S_ISFIFO(mode))
        return "Это канал, а не файл";
    if (S_ISSOCK(mode))
        return "Это сокет, а не файл";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "Это устройство, а не файл";
    return "Это не файл";
}

core::Result<std::vector<std::uint8_t>> ReadAll(int fd, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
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

}  // namespace

core::Result<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path) {
    // The system would read the name only up to the NUL: another file's.
    if (path.find('\0') != std::string::npos)
        return core::Fail("Это не файл: в имени есть нулевой символ");
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever,
    // before fstat could tell it is not a file. Reads of a regular file never block.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        // A socket cannot be opened at all; say what it is rather than the system's ENXIO.
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            return core::Fail(KindOf(info.st_mode));
        return core::Fail("Не удалось открыть файл: " + kernel::SystemReason(error));
    }
    const kernel::UniqueFd owner(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return core::Fail("Не удалось прочитать файл: " + kernel::SystemReason(errno));
    if (!S_ISREG(info.st_mode))
        return core::Fail(KindOf(info.st_mode));
    if (info.st_size > core::limits::kMaxInputBytes)
        return core::Fail("Файл больше " + std::to_string(core::limits::kMaxInputBytes >> 20) +
                          " МБ");
    try {
        return ReadAll(fd, std::size_t(info.st_size));
    } catch (const std::bad_alloc&) {
        return core::Fail("Не хватает памяти, чтобы прочитать файл");
    }
}

}  // namespace codecs
