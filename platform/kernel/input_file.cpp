#include "platform/kernel/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/kernel/system_reason.h"

namespace kernel {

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

}  // namespace

core::Result<InputFile> InputFile::Open(const std::string& path) {
    // The system would read the name only up to the NUL: another file's.
    if (path.find('\0') != std::string::npos)
        return core::Fail(core::Failure::NotAFile, "Это не файл: в имени есть нулевой символ");
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever,
    // before fstat could tell it is not a file. Reads of a regular file never block.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        const int error = errno;
        // A socket cannot be opened at all; say what it is rather than the system's ENXIO.
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            return core::Fail(core::Failure::NotAFile, KindOf(info.st_mode));
        return SystemFailure(error, "Не удалось открыть файл");
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        const int error = errno;
        return SystemFailure(error, "Не удалось прочитать файл");
    }
    if (!S_ISREG(info.st_mode))
        return core::Fail(core::Failure::NotAFile, KindOf(info.st_mode));
    return InputFile(std::move(fd), std::size_t(info.st_size));
}

InputFile::Read InputFile::ReadSome(std::span<std::uint8_t> into) {
    for (;;) {
        const ssize_t got = ::read(fd_.get(), into.data(), into.size());
        if (got >= 0)
            return {std::size_t(got), 0};
        if (errno != EINTR)
            return {0, errno};
    }
}

InputFile::Read InputFile::ReadFull(std::span<std::uint8_t> into) {
    std::size_t done = 0;
    while (done < into.size()) {
        const Read read = ReadSome(into.subspan(done));
        if (read.error != 0)
            return {done, read.error};
        if (read.count == 0)
            break;
        done += read.count;
    }
    return {done, 0};
}

int InputFile::SeekTo(std::uint64_t offset) {
    return ::lseek(fd_.get(), off_t(offset), SEEK_SET) < 0 ? errno : 0;
}

int InputFile::Skip(std::uint64_t count) {
    return ::lseek(fd_.get(), off_t(count), SEEK_CUR) < 0 ? errno : 0;
}

}  // namespace kernel
