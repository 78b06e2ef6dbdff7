#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <span>

#include "core/limits.h"
#include "platform/codecs/codecs.h"
#include "platform/codecs/decode_formats.h"
#include "platform/codecs/decode_support.h"
#include "platform/codecs/jpeg_keep.h"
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

core::Error ReadFailure(int error) {
    return core::Fail(kernel::FailureOf(error),
                      "Не удалось прочитать файл: " + kernel::SystemReason(error));
}

// Reads into `bytes` from its current end up to its size; shorter when the file shrank
// while we read it.
core::Status ReadInto(int fd, std::vector<std::uint8_t>& bytes, std::size_t done) {
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ReadFailure(errno);
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    bytes.resize(done);
    return core::Status::Ok();
}

// A regular file opened for reading, and its size at the time.
struct OpenedFile {
    kernel::UniqueFd fd;
    std::size_t size = 0;
};

core::Result<OpenedFile> OpenRegularFile(const std::string& path) {
    // The system would read the name only up to the NUL: another file's.
    if (path.find('\0') != std::string::npos)
        return core::Fail(core::Failure::NotAFile, "Это не файл: в имени есть нулевой символ");
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever,
    // before fstat could tell it is not a file. Reads of a regular file never block.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        // A socket cannot be opened at all; say what it is rather than the system's ENXIO.
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            return core::Fail(core::Failure::NotAFile, KindOf(info.st_mode));
        return core::Fail(kernel::FailureOf(error),
                          "Не удалось открыть файл: " + kernel::SystemReason(error));
    }
    OpenedFile file{kernel::UniqueFd(fd), 0};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return ReadFailure(errno);
    if (!S_ISREG(info.st_mode))
        return core::Fail(core::Failure::NotAFile, KindOf(info.st_mode));
    if (info.st_size > core::limits::kMaxInputBytes)
        return core::Fail(
            core::Failure::TooLarge,
            "Файл больше " + std::to_string(core::limits::kMaxInputBytes >> 20) + " МБ");
    file.size = std::size_t(info.st_size);
    return file;
}

// The rest of a file for the JPEG reader, from where the first bytes ended.
class FileSource final : public jpeg::Source {
public:
    FileSource(int fd, std::span<const std::uint8_t> head) : fd_(fd), head_(head) {}
    std::ptrdiff_t Read(std::uint8_t* to, std::size_t size) override {
        if (!head_.empty()) {
            const std::size_t count = std::min(size, head_.size());
            std::memcpy(to, head_.data(), count);
            head_ = head_.subspan(count);
            return std::ptrdiff_t(count);
        }
        for (;;) {
            const ssize_t got = ::read(fd_, to, size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                error_ = errno;
            return got;
        }
    }
    bool Skip(std::uint64_t size) override {
        const std::size_t buffered = std::size_t(std::min<std::uint64_t>(size, head_.size()));
        head_ = head_.subspan(buffered);
        if (size == buffered)
            return true;
        if (::lseek(fd_, off_t(size - buffered), SEEK_CUR) >= 0)
            return true;
        error_ = errno;
        return false;
    }
    int error() const { return error_; }

private:
    int fd_;
    std::span<const std::uint8_t> head_;
    int error_ = 0;
};

// Enough of a file to tell its format by: every signature, and what Qt's readers look at.
constexpr std::size_t kHeadBytes = 64 * 1024;

// Reads the first bytes of the file into `head`, sized for them, and refuses a file that
// no reader takes.
core::Status ReadHead(int fd, std::vector<std::uint8_t>& head) {
    if (core::Status read = ReadInto(fd, head, 0); !read)
        return read;
    if (head.empty())
        return decode::Empty();
    if (!decode::MayBeAPicture(head, fd))
        return decode::NotAPicture();
    return core::Status::Ok();
}

}  // namespace

core::Result<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path) {
    core::Result<OpenedFile> file = OpenRegularFile(path);
    if (!file)
        return file.error();
    try {
        std::vector<std::uint8_t> bytes(file->size);
        if (core::Status read = ReadInto(file->fd.get(), bytes, 0); !read)
            return read.error();
        return bytes;
    } catch (const std::bad_alloc&) {
        return core::Fail(core::Failure::OutOfMemory, "Не хватает памяти, чтобы прочитать файл");
    }
}

core::Status CheckPictureHead(const std::string& path) {
    core::Result<OpenedFile> opened = OpenRegularFile(path);
    if (!opened)
        return opened.error();
    std::vector<std::uint8_t> head(std::min(opened->size, kHeadBytes));
    return ReadHead(opened->fd.get(), head);
}

core::Result<std::vector<std::uint8_t>> ReadPictureFile(const std::string& path) {
    core::Result<OpenedFile> opened = OpenRegularFile(path);
    if (!opened)
        return opened.error();
    const int fd = opened->fd.get();
    try {
        std::vector<std::uint8_t> head(std::min(opened->size, kHeadBytes));
        if (core::Status looked = ReadHead(fd, head); !looked)
            return looked.error();
        // Qt's look may have moved the file's offset.
        if (::lseek(fd, off_t(head.size()), SEEK_SET) < 0)
            return ReadFailure(errno);
        if (!decode::IsJpeg(head)) {
            std::vector<std::uint8_t> bytes = std::move(head);
            const std::size_t done = bytes.size();
            bytes.resize(std::max(done, opened->size));
            if (core::Status read = ReadInto(fd, bytes, done); !read)
                return read.error();
            return bytes;
        }
        // Room for the whole file costs only address space; what is left out is given back
        // when it is most of it.
        std::vector<std::uint8_t> kept;
        kept.reserve(opened->size);
        FileSource source(fd, head);
        if (!jpeg::KeepUsedSegments(source, kept))
            return ReadFailure(source.error() != 0 ? source.error() : EIO);
        if (kept.size() < opened->size / 2)
            kept.shrink_to_fit();
        return kept;
    } catch (const std::bad_alloc&) {
        return core::Fail(core::Failure::OutOfMemory, "Не хватает памяти, чтобы прочитать файл");
    }
}

std::optional<FileHead> ReadFileHead(const std::string& path, std::size_t most) {
    core::Result<OpenedFile> opened = OpenRegularFile(path);
    if (!opened)
        return std::nullopt;
    try {
        FileHead head{std::vector<std::uint8_t>(std::min(opened->size, most)), opened->size};
        if (!ReadInto(opened->fd.get(), head.bytes, 0))
            return std::nullopt;
        return head;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace codecs
