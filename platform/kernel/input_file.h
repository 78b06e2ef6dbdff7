#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/result.h"
#include "platform/kernel/unique_fd.h"

namespace kernel {

// A regular file opened for reading, and its size when it was opened. Any other thing a
// name may bear (a folder, a pipe, a socket, a device) is refused with what it is, and
// opening never waits: a pipe without a writer is refused as soon as it is seen.
class InputFile {
public:
    // Reads that end before they are full say where: `count` bytes came, and `error` is the
    // errno of a failure, or 0 when the file ended.
    struct Read {
        std::size_t count = 0;
        int error = 0;
    };

    static core::Result<InputFile> Open(const std::string& path);

    std::size_t size() const noexcept { return size_; }
    // For a reader that takes a descriptor; it stays this file's.
    int descriptor() const noexcept { return fd_.get(); }

    // One read of at most `into.size()` bytes (an interrupted one is made again).
    Read ReadSome(std::span<std::uint8_t> into);
    // Reads until `into` is full or the file ends (shorter when it shrank meanwhile).
    Read ReadFull(std::span<std::uint8_t> into);
    // Moves the place the next read starts at, from the start or from where it is now;
    // 0, or the errno of the failure.
    int SeekTo(std::uint64_t offset);
    int Skip(std::uint64_t count);

private:
    InputFile(UniqueFd fd, std::size_t size) noexcept : fd_(std::move(fd)), size_(size) {}
    UniqueFd fd_;
    std::size_t size_ = 0;
};

}  // namespace kernel
