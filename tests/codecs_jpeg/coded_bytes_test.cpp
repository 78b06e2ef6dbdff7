#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "jpeg_fixtures.h"
#include "platform/codecs/jpeg_coded_bytes.h"
#include "platform/codecs/jpeg_keep.h"
#include "platform/codecs/jpeg_markers.h"

namespace {

using fixtures::Bytes;

// The same search a byte at a time.
std::size_t FirstUnstuffedFF(const Bytes& bytes, std::size_t from) {
    for (std::size_t i = from; i < bytes.size(); ++i)
        if (bytes[i] == 0xFF && (i + 1 == bytes.size() || bytes[i + 1] != 0))
            return i;
    return bytes.size();
}

// Coded-looking bytes with stuffed FFs all through, and one FF followed by `after` (or none
// when `after` is negative) at every place in and around a block of sixteen, the last byte
// included.
TEST(FindUnstuffedFF, StopsAtTheFirstFFWithoutAStuffedZeroWhereverItLies) {
    std::mt19937 random(7);
    for (const int after : {-1, 0x00, 0xD3, 0xFF, 0xD9, 0x01})
        for (std::size_t size : {1u, 2u, 16u, 17u, 18u, 33u, 100u})
            for (std::size_t at = after < 0 ? size - 1 : 0; at < size; ++at) {
                Bytes bytes(size);
                for (auto& b : bytes)
                    b = std::uint8_t(random() % 0xFF);  // no FF
                for (std::size_t i = 0; i + 1 < size; i += 5 + random() % 20) {
                    bytes[i] = 0xFF;
                    bytes[i + 1] = 0;
                }
                bytes[at] = 0xFF;
                if (after >= 0 && at + 1 < size)
                    bytes[at + 1] = std::uint8_t(after);
                for (std::size_t from : {std::size_t(0), std::size_t(1), at}) {
                    if (from > size)
                        continue;
                    const auto* found =
                        codecs::jpeg::FindUnstuffedFF(bytes.data() + from, bytes.data() + size);
                    EXPECT_EQ(std::size_t(found - bytes.data()), FirstUnstuffedFF(bytes, from))
                        << "size " << size << ", FF at " << at << " then " << after << ", from "
                        << from;
                }
            }
}

// A source that gives at most `step` bytes a read, so that every byte of the file lies at
// the end of what was read some time.
class Trickle final : public codecs::jpeg::Source {
public:
    Trickle(const Bytes& bytes, std::size_t step) : bytes_(bytes), step_(step) {}
    std::ptrdiff_t Read(std::uint8_t* to, std::size_t size) override {
        const std::size_t count = std::min({size, step_, bytes_.size() - at_});
        std::copy_n(bytes_.begin() + std::ptrdiff_t(at_), count, to);
        at_ += count;
        return std::ptrdiff_t(count);
    }
    bool Skip(std::uint64_t size) override {
        at_ = std::min<std::size_t>(bytes_.size(), at_ + std::size_t(size));
        return true;
    }

private:
    const Bytes& bytes_;
    std::size_t step_;
    std::size_t at_ = 0;
};

// Coded data with stuffed FFs and restart markers, read a few bytes at a time, is kept as
// it is, and fill bytes before a marker are left out, wherever the reads end.
TEST(KeepUsedSegments, KeepsCodedDataWhereverTheReadsEnd) {
    const Bytes clean = jpeg_fixtures::Make({"keep_restarts", 96, 64, "-sample 2x2 -restart 1"});
    ASSERT_FALSE(clean.empty());
    const auto layout = codecs::jpeg::Walk(clean, 500);
    ASSERT_TRUE(layout);
    const auto& restarts = layout->scans[0].restarts;
    ASSERT_GE(restarts.size(), 3u);
    // Fill before the second restart marker and before the end marker.
    Bytes filled = clean;
    filled.insert(filled.begin() + std::ptrdiff_t(layout->end), {0xFF, 0xFF});
    filled.insert(filled.begin() + std::ptrdiff_t(restarts[1]), 0xFF);
    const std::size_t stuffed = std::size_t(std::count(clean.begin(), clean.end(), 0xFF));
    ASSERT_GT(stuffed, restarts.size() + 8) << "the data should hold stuffed FFs";
    for (std::size_t step = 1; step <= 17; ++step) {
        Trickle source(filled, step);
        Bytes kept;
        ASSERT_TRUE(codecs::jpeg::KeepUsedSegments(source, kept));
        EXPECT_EQ(kept, clean) << "reads of " << step << " bytes";
    }
}

}  // namespace
