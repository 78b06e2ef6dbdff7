#include "platform/codecs/encode_gif_lzw.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace codecs::encode {

namespace {

constexpr int kMaxBits = 12;
constexpr int kMaxCode = (1 << kMaxBits) - 1;

// Codes packed from the least significant bit up, as GIF stores them.
class BitWriter {
public:
    void Put(int code, int width) {
        buffer_ |= std::uint64_t(code) << filled_;
        filled_ += width;
        bits_ += std::uint64_t(width);
        while (filled_ >= 8) {
            bytes_.push_back(std::uint8_t(buffer_));
            buffer_ >>= 8;
            filled_ -= 8;
        }
    }
    // Pads the last byte with zeros.
    std::vector<std::uint8_t> Finish() {
        if (filled_ > 0)
            bytes_.push_back(std::uint8_t(buffer_));
        filled_ = 0;
        buffer_ = 0;
        return std::move(bytes_);
    }
    std::uint64_t bits() const { return bits_; }
    void Reserve(std::size_t bytes) { bytes_.reserve(bytes); }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t buffer_ = 0;
    int filled_ = 0;
    std::uint64_t bits_ = 0;
};

// The string table: (prefix code, next index) to code, open addressing. An entry packs
// the 20-bit key above the 12-bit code; a key never reaches all ones.
class Table {
public:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    Table() : slots_(kSlots, kEmpty) {}
    void Clear() { std::fill(slots_.begin(), slots_.end(), kEmpty); }
    // The code for `key`, or -1 with `slot` where it goes.
    int Find(std::uint32_t key, std::size_t& slot) const {
        slot = (key * 2654435761u) >> (32 - kSlotBits);
        while (slots_[slot] != kEmpty) {
            if (slots_[slot] >> kMaxBits == key)
                return int(slots_[slot] & kMaxCode);
            slot = (slot + 1) & (kSlots - 1);
        }
        return -1;
    }
    void Insert(std::size_t slot, std::uint32_t key, int code) {
        slots_[slot] = key << kMaxBits | std::uint32_t(code);
    }

private:
    static constexpr int kSlotBits = 13;  // twice the codes a table holds
    static constexpr std::size_t kSlots = std::size_t(1) << kSlotBits;
    std::vector<std::uint32_t> slots_;
};

// The codes of one band, from a table as it is right after a clear code. The coder moves
// to wider codes and clears the full table exactly where giflib's does, which every
// decoder follows.
struct LzwCoder {
    int min_code_size;
    int clear_code() const { return 1 << min_code_size; }

    LzwBand Code(std::span<const std::uint8_t> pixels) const {
        const int clear = clear_code(), first_free = clear + 2;
        Table table;
        BitWriter out;
        out.Reserve(pixels.size() + pixels.size() / 2 + 16);
        int next = first_free;
        int width = min_code_size + 1;
        auto put = [&](int code) {
            out.Put(code, width);
            if (next >= (1 << width) && width < kMaxBits)
                ++width;
        };
        int prefix = pixels[0];
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            const std::uint32_t key = std::uint32_t(prefix) << 8 | pixels[i];
            std::size_t slot = 0;
            if (const int code = table.Find(key, slot); code >= 0) {
                prefix = code;
                continue;
            }
            put(prefix);
            prefix = pixels[i];
            if (next >= kMaxCode) {
                put(clear);
                table.Clear();
                next = first_free;
                width = min_code_size + 1;
            } else {
                table.Insert(slot, key, next++);
            }
        }
        put(prefix);
        LzwBand coded{out.Finish(), out.bits(), width};
        coded.bytes.shrink_to_fit();
        return coded;
    }
};

}  // namespace

LzwBand LzwCode(std::span<const std::uint8_t> indices, int min_code_size) {
    return LzwCoder{min_code_size}.Code(indices);
}

LzwJoiner::LzwJoiner(int min_code_size, Sink& out) : min_code_size_(min_code_size), out_(out) {}

void LzwJoiner::PutBits(std::uint32_t code, int width) {
    buffer_ |= std::uint64_t(code) << filled_;
    filled_ += width;
    while (filled_ >= 8) {
        pending_.push_back(std::uint8_t(buffer_));
        buffer_ >>= 8;
        filled_ -= 8;
    }
}

// Puts the pending bytes as sub-blocks of 255, and with `all` the short rest as well.
bool LzwJoiner::PutBlocks(bool all) {
    std::vector<std::uint8_t> blocks;
    std::size_t at = 0;
    for (; pending_.size() - at >= 255 || (all && at < pending_.size());) {
        const std::size_t length = std::min<std::size_t>(255, pending_.size() - at);
        blocks.push_back(std::uint8_t(length));
        blocks.insert(blocks.end(), pending_.begin() + std::ptrdiff_t(at),
                      pending_.begin() + std::ptrdiff_t(at + length));
        at += length;
    }
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(at));
    return blocks.empty() || out_.Put(blocks);
}

bool LzwJoiner::Start() {
    // A clear code opens the stream.
    PutBits(std::uint32_t(1) << min_code_size_, min_code_size_ + 1);
    return out_.Put({std::uint8_t(min_code_size_)});
}

bool LzwJoiner::Add(LzwBand& band, bool last) {
    const std::size_t whole = std::size_t(band.bits / 8);
    if (filled_ == 0) {
        pending_.insert(pending_.end(), band.bytes.begin(),
                        band.bytes.begin() + std::ptrdiff_t(whole));
    } else {
        for (std::size_t i = 0; i < whole; ++i)
            PutBits(band.bytes[i], 8);
    }
    if (const int rest = int(band.bits % 8); rest != 0)
        PutBits(band.bytes[whole] & ((1u << rest) - 1), rest);
    // A clear code between bands, the end code after the last, each at the width the band
    // before it left.
    const std::uint32_t clear = std::uint32_t(1) << min_code_size_;
    PutBits(last ? clear + 1 : clear, band.final_width);
    std::vector<std::uint8_t>().swap(band.bytes);
    return PutBlocks(false);
}

bool LzwJoiner::Finish() {
    // The last byte padded with zeros, the short last block, the empty block.
    if (filled_ > 0)
        pending_.push_back(std::uint8_t(buffer_));
    filled_ = 0;
    buffer_ = 0;
    return PutBlocks(true) && out_.Put({0});
}

}  // namespace codecs::encode
