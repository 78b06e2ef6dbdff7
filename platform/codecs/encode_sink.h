#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

// Where a writer puts the file it makes, piece by piece as the pieces are done: the
// temporary file of an atomic write, or memory. A writer never holds its whole output.
namespace codecs::encode {

class Sink {
public:
    virtual ~Sink() = default;
    // Appends `bytes`; false when they could not be taken (the sink keeps why).
    virtual bool Put(std::span<const std::uint8_t> bytes) = 0;
    // Overwrites bytes already put, from `offset` on (a header finished last).
    virtual bool PutAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
    // The bytes put so far.
    virtual std::uint64_t size() const = 0;

    bool Put(std::initializer_list<std::uint8_t> bytes) {
        return Put(std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
    }
};

// The whole output in memory. Running out of memory throws std::bad_alloc.
class MemorySink final : public Sink {
public:
    bool Put(std::span<const std::uint8_t> bytes) override {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return true;
    }
    bool PutAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        if (offset > bytes_.size() || bytes.size() > bytes_.size() - offset)
            return false;
        std::copy(bytes.begin(), bytes.end(), bytes_.begin() + std::ptrdiff_t(offset));
        return true;
    }
    std::uint64_t size() const override { return bytes_.size(); }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace codecs::encode
