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
#include "platform/kernel/input_file.h"
#include "platform/kernel/system_reason.h"

namespace codecs {

namespace {

core::Error ReadFailure(int error) {
    return kernel::SystemFailure(error, "Не удалось прочитать файл");
}

// Reads into `bytes` from `done` up to its size; shorter when the file shrank while we
// read it.
core::Status ReadInto(kernel::InputFile& file, std::vector<std::uint8_t>& bytes, std::size_t done) {
    const kernel::InputFile::Read read = file.ReadFull(std::span(bytes).subspan(done));
    if (read.error != 0)
        return ReadFailure(read.error);
    bytes.resize(done + read.count);
    return core::Status::Ok();
}

core::Result<kernel::InputFile> OpenRegularFile(const std::string& path) {
    core::Result<kernel::InputFile> file = kernel::InputFile::Open(path);
    if (file && file->size() > std::size_t(core::limits::kMaxInputBytes))
        return core::Fail(
            core::Failure::TooLarge,
            "Файл больше " + std::to_string(core::limits::kMaxInputBytes >> 20) + " МБ");
    return file;
}

// The rest of a file for the JPEG reader, from where the first bytes ended.
class FileSource final : public jpeg::Source {
public:
    FileSource(kernel::InputFile& file, std::span<const std::uint8_t> head)
        : file_(file), head_(head) {}
    std::ptrdiff_t Read(std::uint8_t* to, std::size_t size) override {
        if (!head_.empty()) {
            const std::size_t count = std::min(size, head_.size());
            std::memcpy(to, head_.data(), count);
            head_ = head_.subspan(count);
            return std::ptrdiff_t(count);
        }
        const kernel::InputFile::Read read = file_.ReadSome({to, size});
        if (read.error != 0) {
            error_ = read.error;
            return -1;
        }
        return std::ptrdiff_t(read.count);
    }
    bool Skip(std::uint64_t size) override {
        const std::size_t buffered = std::size_t(std::min<std::uint64_t>(size, head_.size()));
        head_ = head_.subspan(buffered);
        if (size == buffered)
            return true;
        error_ = file_.Skip(size - buffered);
        return error_ == 0;
    }
    int error() const { return error_; }

private:
    kernel::InputFile& file_;
    std::span<const std::uint8_t> head_;
    int error_ = 0;
};

// Enough of a file to tell its format by: every signature, and what Qt's readers look at.
constexpr std::size_t kHeadBytes = 64 * 1024;

// Reads the first bytes of the file into `head`, sized for them, and refuses a file that
// no reader takes.
core::Status ReadHead(kernel::InputFile& file, std::vector<std::uint8_t>& head) {
    if (core::Status read = ReadInto(file, head, 0); !read)
        return read;
    if (head.empty())
        return decode::Empty();
    // Qt's readers look at the file from its start.
    const int descriptor = file.SeekTo(0) == 0 ? file.descriptor() : -1;
    if (!decode::MayBeAPicture(head, descriptor))
        return decode::NotAPicture();
    return core::Status::Ok();
}

}  // namespace

core::Result<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path) {
    core::Result<kernel::InputFile> file = OpenRegularFile(path);
    if (!file)
        return file.error();
    try {
        std::vector<std::uint8_t> bytes(file->size());
        if (core::Status read = ReadInto(file.value(), bytes, 0); !read)
            return read.error();
        return bytes;
    } catch (const std::bad_alloc&) {
        return core::Fail(core::Failure::OutOfMemory, "Не хватает памяти, чтобы прочитать файл");
    }
}

core::Status CheckPictureHead(const std::string& path) {
    core::Result<kernel::InputFile> opened = OpenRegularFile(path);
    if (!opened)
        return opened.error();
    std::vector<std::uint8_t> head(std::min(opened->size(), kHeadBytes));
    return ReadHead(opened.value(), head);
}

core::Result<std::vector<std::uint8_t>> ReadPictureFile(const std::string& path) {
    core::Result<kernel::InputFile> opened = OpenRegularFile(path);
    if (!opened)
        return opened.error();
    kernel::InputFile& file = opened.value();
    try {
        std::vector<std::uint8_t> head(std::min(file.size(), kHeadBytes));
        if (core::Status looked = ReadHead(file, head); !looked)
            return looked.error();
        // Qt's look may have moved the file's offset.
        if (const int error = file.SeekTo(head.size()); error != 0)
            return ReadFailure(error);
        if (!decode::IsJpeg(head)) {
            std::vector<std::uint8_t> bytes = std::move(head);
            const std::size_t done = bytes.size();
            bytes.resize(std::max(done, file.size()));
            if (core::Status read = ReadInto(file, bytes, done); !read)
                return read.error();
            return bytes;
        }
        // Room for the whole file costs only address space; what is left out is given back
        // when it is most of it.
        std::vector<std::uint8_t> kept;
        kept.reserve(file.size());
        FileSource source(file, head);
        if (!jpeg::KeepUsedSegments(source, kept))
            return ReadFailure(source.error() != 0 ? source.error() : EIO);
        if (kept.size() < file.size() / 2)
            kept.shrink_to_fit();
        return kept;
    } catch (const std::bad_alloc&) {
        return core::Fail(core::Failure::OutOfMemory, "Не хватает памяти, чтобы прочитать файл");
    }
}

std::optional<FileHead> ReadFileHead(const std::string& path, std::size_t most) {
    core::Result<kernel::InputFile> opened = OpenRegularFile(path);
    if (!opened)
        return std::nullopt;
    try {
        FileHead head{std::vector<std::uint8_t>(std::min(opened->size(), most)), opened->size()};
        if (!ReadInto(opened.value(), head.bytes, 0))
            return std::nullopt;
        return head;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace codecs
