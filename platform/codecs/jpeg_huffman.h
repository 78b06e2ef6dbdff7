#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "platform/codecs/jpeg_markers.h"

// A Huffman decoder for the one scan of a baseline JPEG that finds no more than where each
// MCU begins and what its DC differences are, which is what cutting a scan without restart
// markers needs. It reads the data with its stuffed zero bytes taken out, and takes every
// code as libjpeg does: the same tables (rejected where libjpeg rejects them), the same
// walk over the coefficients, and a code no table holds as the end of the decode.
namespace codecs::jpeg {

// Codes up to this long are found by one lookup; longer ones by libjpeg's walk by length.
constexpr int kLookupBits = 11;
constexpr int kMaxMcuBlocks = 10;

struct HuffmanTable {
    // By the next kLookupBits bits, for a code that fits in them: in the high byte the bits
    // it takes (for AC with its coefficient's bits), in the low byte the DC difference's
    // bit count, or how far an AC code moves along the block (64: to its end). 0 where
    // the code is longer.
    std::array<std::uint16_t, 1 << kLookupBits> lookup{};
    // For AC, by the same bits: the bits and step of the first code with its coefficient
    // (bits 0-4, 5-11), and of the two first codes together where both fit in those bits
    // (12-16, 17-23; 0 where they do not). 0 where the first code is longer.
    std::array<std::uint32_t, 1 << kLookupBits> pairs{};
    std::array<std::int32_t, 18> max_code{};  // by length; -1 where there is none
    std::array<std::int32_t, 17> value_offset{};
    std::array<std::uint8_t, 256> values{};
    // For writing a DC difference: each symbol's code and its length (0: none).
    std::array<std::uint16_t, 256> code{};
    std::array<std::uint8_t, 256> code_length{};
    bool ac = false;
};

// What one MCU of the scan holds: its blocks in order, each with its component's place in
// the scan and its tables.
struct ScanCoding {
    ScanCoding() = default;
    ScanCoding(ScanCoding&&) = default;  // the tables stay where they are
    ScanCoding& operator=(ScanCoding&&) = default;
    ScanCoding(const ScanCoding&) = delete;
    ScanCoding& operator=(const ScanCoding&) = delete;

    int blocks = 0;
    int components = 0;
    std::array<std::uint8_t, kMaxMcuBlocks> block_component{};
    std::array<std::uint8_t, 4> first_block{};  // of each component in the scan
    std::array<const HuffmanTable*, kMaxMcuBlocks> dc{};
    std::array<const HuffmanTable*, kMaxMcuBlocks> ac{};
    std::vector<HuffmanTable> tables;  // what dc and ac point into: DC 0-3, AC 0-3
};

// The tables and MCU of the first scan of `layout`, from the Huffman table segments before
// it; nothing when a table is missing or one libjpeg would refuse, or the scan is not
// sequential over every component.
std::optional<ScanCoding> ReadScanCoding(std::span<const std::uint8_t> bytes, const Layout& layout);

// Reads bits from data that has at least kReadPadding readable bytes past any position it
// is asked about, 56 or more at a time.
constexpr std::size_t kReadPadding = 4096;

class BitReader {
public:
    BitReader(const std::uint8_t* data, std::uint64_t position) : data_(data) { Seek(position); }

    void Seek(std::uint64_t position) {
        next_ = data_ + position / 8;
        buffer_ = 0;
        count_ = 0;
        Refill();
        Consume(int(position % 8));
    }
    // At least 56 bits after this.
    void Refill() {
        std::uint64_t word;
        std::memcpy(&word, next_, 8);
        buffer_ |= __builtin_bswap64(word) >> count_;
        next_ += (63 - count_) >> 3;
        count_ |= 56;
    }
    std::uint64_t Peek() const { return buffer_; }
    void Consume(int bits) {
        buffer_ <<= bits;
        count_ -= bits;
    }
    std::uint64_t Position() const { return std::uint64_t(next_ - data_) * 8 - unsigned(count_); }

private:
    const std::uint8_t* data_;
    const std::uint8_t* next_ = nullptr;
    std::uint64_t buffer_ = 0;
    int count_ = 0;
};

// The lookup entry of a code longer than kLookupBits at the front of `bits`, 0 for none.
std::uint16_t LongCode(const HuffmanTable& table, std::uint64_t bits);
// The same at the reader's position, after filling it up.
inline std::uint16_t LongCode(const HuffmanTable& table, BitReader& reader) {
    reader.Refill();
    return LongCode(table, reader.Peek());
}

inline int ExtendDifference(std::uint32_t bits, int count) {
    return bits < (1u << (count - 1)) ? int(bits) - (1 << count) + 1 : int(bits);
}

// Decodes one MCU, calling `on_dc(block, difference, first_bit, end_bit)` for each block's
// DC difference; false at a code no table holds.
template <class OnDc>
inline bool DecodeMcu(BitReader& reader, const ScanCoding& coding, OnDc&& on_dc) {
    for (int b = 0; b < coding.blocks; ++b) {
        const HuffmanTable& dc = *coding.dc[std::size_t(b)];
        const HuffmanTable& ac = *coding.ac[std::size_t(b)];
        reader.Refill();
        const std::uint64_t first = reader.Position();
        std::uint16_t entry = dc.lookup[reader.Peek() >> (64 - kLookupBits)];
        if (entry == 0 && (entry = LongCode(dc, reader)) == 0)
            return false;
        reader.Consume(entry >> 8);
        const int size = entry & 0xFF;
        int difference = 0;
        if (size != 0) {
            difference = ExtendDifference(std::uint32_t(reader.Peek() >> (64 - size)), size);
            reader.Consume(size);
        }
        on_dc(b, difference, first, reader.Position());
        // Mostly two codes a lookup: the second only while the first leaves the block open.
        for (int k = 1; k < 64;) {
            reader.Refill();
            const std::uint32_t pair = ac.pairs[reader.Peek() >> (64 - kLookupBits)];
            if (pair == 0) {
                if ((entry = LongCode(ac, reader)) == 0)
                    return false;
                reader.Consume(entry >> 8);
                k += entry & 0xFF;
                continue;
            }
            // Chosen without a branch: whether the pair fits is as good as random.
            const int after_first = k + int(pair >> 5 & 127);
            const int both = int(pair >> 12 & 31);
            const int take_both = -int(both != 0 && after_first < 64);
            reader.Consume((both & take_both) | (int(pair & 31) & ~take_both));
            k = ((k + int(pair >> 17 & 127)) & take_both) | (after_first & ~take_both);
        }
    }
    return true;
}

}  // namespace codecs::jpeg
