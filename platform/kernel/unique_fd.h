#pragma once

#include <utility>

namespace kernel {

// Owns one file descriptor. Close() reports what close(2) said; the destructor closes
// silently what was not closed explicitly.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }

    // 0, or the errno of a failed close; the descriptor is gone either way.
    int Close() noexcept;

private:
    void Reset() noexcept;
    int fd_ = -1;
};

}  // namespace kernel
