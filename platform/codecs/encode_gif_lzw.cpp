#include "platform/codecs/encode_gif_lzw.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/codecs/encode_bands.h"

namespace codecs::encode {

namespace {

constexpr int kMaxBits = 12;
constexpr int kMaxCode = (1 << kMaxBits) - 1;
// Pixels per band: a fresh table every 1 Mi pixels costs nothing, as the table fills and
// starts again every few thousand codes anyway.
constexpr std::size_t kBandPixels = std::size_t(1) << 20;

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
    // Appends the first `bits` bits of `bytes`, written by another BitWriter.
    void Append(const std::vector<std::uint8_t>& bytes, std::uint64_t bits) {
        const std::size_t whole = std::size_t(bits / 8);
        if (filled_ == 0) {
            bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(whole));
            bits_ += whole * 8;
        } else {
            for (std::size_t i = 0; i < whole; ++i)
                Put(bytes[i], 8);
        }
        if (const int rest = int(bits % 8); rest != 0)
            Put(bytes[whole] & ((1 << rest) - 1), rest);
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

struct Coded {
    std::vector<std::uint8_t> bytes;
    std::uint64_t bits = 0;
    int final_width = 0;  // the width the code after the band is written at
};

// The codes of one band, from a table as it is right after a clear code. The coder moves
// to wider codes and clears the full table exactly where giflib's does, which every
// decoder follows.
struct LzwCoder {
    int min_code_size;
    int clear_code() const { return 1 << min_code_size; }

    Coded Code(std::span<const std::uint8_t> pixels) const {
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
        Coded coded{out.Finish(), out.bits(), width};
        coded.bytes.shrink_to_fit();
        return coded;
    }
};

}  // namespace

std::vector<std::uint8_t> LzwImageData(std::span<const std::uint8_t> indices, int min_code_size) {
    const std::size_t band_count = (indices.size() + kBandPixels - 1) / kBandPixels;
    std::vector<Coded> bands(band_count);
    const LzwCoder coder{min_code_size};
    auto code = [&](int band) {
        const std::size_t first = std::size_t(band) * kBandPixels;
        bands[std::size_t(band)] =
            coder.Code(indices.subspan(first, std::min(kBandPixels, indices.size() - first)));
    };
    if (!RunBands(int(band_count), code))
        throw std::bad_alloc();

    // A clear code first, one between bands at the width the band before left, and the
    // end code at the width the last band left.
    const int clear = coder.clear_code();
    std::uint64_t bits = 0;
    for (const Coded& band : bands)
        bits += band.bits + std::uint64_t(band.final_width);
    BitWriter joined;
    joined.Reserve(std::size_t(bits / 8) + 16);
    joined.Put(clear, min_code_size + 1);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        joined.Append(bands[i].bytes, bands[i].bits);
        joined.Put(i + 1 < bands.size() ? clear : clear + 1, bands[i].final_width);
        std::vector<std::uint8_t>().swap(bands[i].bytes);
    }
    const std::vector<std::uint8_t> stream = joined.Finish();

    std::vector<std::uint8_t> out;
    out.reserve(stream.size() + stream.size() / 255 + 3);
    out.push_back(std::uint8_t(min_code_size));
    for (std::size_t at = 0; at < stream.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, stream.size() - at);
        out.push_back(std::uint8_t(length));
        out.insert(out.end(), stream.begin() + std::ptrdiff_t(at),
                   stream.begin() + std::ptrdiff_t(at + length));
    }
    out.push_back(0);
    return out;
}

}  // namespace codecs::encode
