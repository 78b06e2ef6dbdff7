#include "platform/codecs/jpeg_split.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "platform/kernel/worker_pool.h"

namespace codecs::jpeg {

namespace {

// Chunks smaller than this cost more in set-up than their decoding saves.
constexpr std::size_t kMinChunkBytes = 4096;
// A guess out of step meets a code no table holds a few times at most before it falls in.
constexpr int kMaxRestarts = 1024;

using Sums = std::array<std::uint32_t, 4>;  // DC sums by component, modulo 2^32

// The MCU boundaries one decode passed, in order of position, with the DC sums there
// (since the decode began). A guess that meets a code no table holds starts again one bit
// further on: each such restart begins a new run, and no stretch of true decode spans two.
struct Track {
    int components = 0;
    std::vector<std::uint64_t> at;
    std::vector<std::uint32_t> dc;      // `components` sums per boundary
    std::vector<std::size_t> restarts;  // boundaries that begin a run after the first
    std::uint64_t magnitude = 0;        // the sum of the DC differences' sizes
    bool broken = false;                // a decode that may not restart met a bad code

    void Add(std::uint64_t position, const Sums& sums) {
        at.push_back(position);
        dc.insert(dc.end(), sums.begin(), sums.begin() + components);
    }
    Sums SumsAt(std::size_t record) const {
        Sums sums{};
        std::copy_n(dc.begin() + std::ptrdiff_t(record * std::size_t(components)), components,
                    sums.begin());
        return sums;
    }
    bool RestartsIn(std::size_t first, std::size_t last) const {
        return std::any_of(restarts.begin(), restarts.end(),
                           [&](std::size_t r) { return r > first && r <= last; });
    }
};

struct Decoder {
    const ScanCoding& coding;
    const std::uint8_t* data;
    std::uint64_t end_bits;

    // Decodes one MCU from `reader`, adding its DC differences to `sums`.
    bool Mcu(BitReader& reader, Sums& sums, std::uint64_t& magnitude) const {
        return DecodeMcu(
            reader, coding, [&](int block, int difference, std::uint64_t, std::uint64_t) {
                sums[coding.block_component[std::size_t(block)]] += std::uint32_t(difference);
                magnitude += std::uint64_t(difference < 0 ? -difference : difference);
            });
    }

    // A guess under way: MCUs from `start` on until one begins at or past `limit`. At a
    // code no table holds it was out of step: the MCU's start is no boundary, and it starts
    // again one bit further on. It gives up after so many restarts that the data cannot be
    // a scan's (a file of bad codes would cost a decode for every bit of it).
    struct Lane {
        Lane(const Decoder& decoder, Track& into, std::uint64_t start, std::uint64_t until)
            : reader(decoder.data, start), track(&into), begin(start), limit(until) {
            into.Add(start, sums);
            done = start >= until;
        }
        BitReader reader;
        Track* track;
        Sums sums{};
        std::uint64_t begin;  // where the MCU under way began
        std::uint64_t limit;
        std::size_t records = SIZE_MAX;  // or until the track holds this many boundaries
        const HuffmanTable* ac = nullptr;
        int block = -1;  // the block under way
        int restarts = 0;
        bool done = false;
        bool failed = false;
    };

    // One step of a guess: one lookup of a code, or of two AC codes together.
    // The reader and the place in the block are the caller's, kept in registers.
    void Step(Lane& lane, BitReader& reader, int& k) const {
        reader.Refill();
        if (k < 64) {
            const std::uint32_t pair = lane.ac->pairs[reader.Peek() >> (64 - kLookupBits)];
            if (pair == 0) {
                const std::uint16_t entry = LongCode(*lane.ac, reader.Peek());
                if (entry == 0)
                    return Restart(lane, reader, k);
                reader.Consume(entry >> 8);
                k += entry & 0xFF;
                return;
            }
            // As in DecodeMcu: whether the pair fits is chosen without a branch.
            const int after_first = k + int(pair >> 5 & 127);
            const int both = int(pair >> 12 & 31);
            const int take_both = -int(both != 0 && after_first < 64);
            reader.Consume((both & take_both) | (int(pair & 31) & ~take_both));
            k = ((k + int(pair >> 17 & 127)) & take_both) | (after_first & ~take_both);
            return;
        }
        if (lane.block + 1 == coding.blocks) {
            lane.begin = reader.Position();
            lane.track->Add(lane.begin, lane.sums);
            lane.block = -1;
            if (lane.begin >= lane.limit || lane.track->at.size() >= lane.records) {
                lane.done = true;
                return;
            }
        }
        const std::size_t block = std::size_t(++lane.block);
        const HuffmanTable& dc = *coding.dc[block];
        std::uint16_t entry = dc.lookup[reader.Peek() >> (64 - kLookupBits)];
        if (entry == 0 && (entry = LongCode(dc, reader.Peek())) == 0)
            return Restart(lane, reader, k);
        reader.Consume(entry >> 8);
        const int size = entry & 0xFF;
        if (size != 0) {
            const int difference =
                ExtendDifference(std::uint32_t(reader.Peek() >> (64 - size)), size);
            reader.Consume(size);
            lane.sums[coding.block_component[block]] += std::uint32_t(difference);
            lane.track->magnitude += std::uint64_t(difference < 0 ? -difference : difference);
        }
        lane.ac = coding.ac[block];
        k = 1;
    }

    void Restart(Lane& lane, BitReader& reader, int& k) const {
        if (++lane.restarts > kMaxRestarts) {
            lane.done = lane.failed = true;
            return;
        }
        Track& track = *lane.track;
        track.at.pop_back();
        track.dc.resize(track.dc.size() - std::size_t(track.components));
        if (track.restarts.empty() || track.restarts.back() != track.at.size())
            track.restarts.push_back(track.at.size());
        reader.Seek(++lane.begin);
        track.Add(lane.begin, lane.sums);
        lane.block = -1;
        k = 64;
        lane.done = lane.begin >= lane.limit;
    }

    // Two guesses at once, step for step: each step waits on the table lookup of the one
    // before it, and the other guess's step fills that wait. False when either gives up.
    bool Guess(Lane& a, Lane* b) const {
        BitReader ra = a.reader;
        int ka = 64;
        if (b) {
            BitReader rb = b->reader;
            int kb = 64;
            while (!a.done && !b->done) {
                Step(a, ra, ka);
                Step(*b, rb, kb);
            }
            while (!b->done)
                Step(*b, rb, kb);
            if (b->failed)
                return false;
        }
        while (!a.done)
            Step(a, ra, ka);
        return !a.failed;
    }

    // Where a decode carried on from a boundary met a chunk's guess: the chunk (an index
    // into the targets) and the guess's record, or chunk -1.
    struct Meeting {
        int chunk = -1;
        std::size_t record = 0;
    };

    // The true decode carried on from `start` (with `sums` there), recording into `track`,
    // until it meets a boundary of one of `targets` (tried in order, each once the decode
    // has passed the one before), passes them all, or reaches the end of the data.
    Meeting CarryOn(Track& track, std::uint64_t start, Sums sums,
                    std::span<const Track* const> targets) const {
        BitReader reader(data, start);
        std::uint64_t position = start;
        std::size_t k = 0, j = 0;
        for (;;) {
            track.Add(position, sums);
            while (k < targets.size()) {
                const Track& t = *targets[k];
                while (j < t.at.size() && t.at[j] < position)
                    ++j;
                if (j < t.at.size())
                    break;
                ++k;
                j = 0;
            }
            if (k == targets.size())
                return {};
            if (targets[k]->at[j] == position)
                return {int(k), j};
            if (position >= end_bits)
                return {};
            if (!Mcu(reader, sums, track.magnitude)) {
                track.broken = true;
                return {};
            }
            position = reader.Position();
        }
    }
};

// A stretch of the true decode: records [first, last] of a track, the first of which is
// MCU `mcu` with the true DC sums `dc`.
struct Segment {
    const Track* track = nullptr;
    std::size_t first = 0;
    std::size_t last = 0;
    std::int64_t mcu = 0;
    Sums dc{};
};

// How many 32-bit words of a copy are written into the room made for them at once.
constexpr std::size_t kCopyBlockWords = 4096;

// Writes bits most significant first, stuffing a zero after each FF byte.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void Put(std::uint32_t bits, int count) {
        if (count == 0)
            return;
        pending_ = pending_ << count | (bits & (0xFFFFFFFFu >> (32 - count)));
        count_ += count;
        while (count_ >= 8) {
            count_ -= 8;
            const auto byte = std::uint8_t(pending_ >> count_);
            out_.push_back(byte);
            if (byte == 0xFF)
                out_.push_back(0);
        }
    }
    // Bits [from, to) of unstuffed data: 32 at a time, written four bytes at once where
    // none of them is an FF to stuff, into room made beforehand for the worst case (every
    // byte an FF) of a block at a time.
    void Copy(const std::uint8_t* data, std::uint64_t from, std::uint64_t to) {
        BitReader reader(data, from);
        for (std::size_t words = std::size_t((to - from) / 32); words > 0;) {
            const std::size_t block = std::min(words, kCopyBlockWords);
            const std::size_t before = out_.size();
            out_.resize(before + 8 * block);
            std::uint8_t* at = out_.data() + before;
            for (std::size_t w = 0; w < block; ++w) {
                reader.Refill();
                pending_ = pending_ << 32 | (reader.Peek() >> 32);
                reader.Consume(32);
                const auto four = std::uint32_t(pending_ >> count_);
                const std::uint32_t inverse = ~four;
                if (((inverse - 0x01010101u) & ~inverse & 0x80808080u) == 0) {
                    const std::uint32_t big_endian = __builtin_bswap32(four);
                    std::memcpy(at, &big_endian, 4);
                    at += 4;
                    continue;
                }
                for (int shift = 24; shift >= 0; shift -= 8) {
                    const auto byte = std::uint8_t(four >> shift);
                    *at++ = byte;
                    if (byte == 0xFF)
                        *at++ = 0;
                }
            }
            out_.resize(std::size_t(at - out_.data()));
            from += 32 * std::uint64_t(block);
            words -= block;
        }
        if (from < to) {
            reader.Refill();
            const int count = int(to - from);
            Put(std::uint32_t(reader.Peek() >> (64 - count)), count);
        }
    }
    // Fills the last byte with ones, as encoders do.
    void Finish() {
        if (count_ > 0)
            Put(0xFFu, 8 - count_);
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t pending_ = 0;
    int count_ = 0;
};

int BitLength(std::uint32_t value) {
    return value == 0 ? 0 : 32 - __builtin_clz(value);
}

}  // namespace

struct ScanSplit::State {
    ScanCoding coding;
    // The scan's data without stuffed zeros, then padding; left uninitialised until the
    // workers fill it, so that its pages are first touched side by side.
    std::unique_ptr<std::uint8_t[]> data;
    std::uint64_t end_bits = 0;
    std::size_t header_end = 0;  // the headers are the file's bytes up to here
    std::size_t frame_begin = 0;
    int height = 0;
    int mcus_per_row = 0;
    int mcu_rows = 0;
    int mcu_height = 0;
    std::int64_t known_mcus = 0;  // the MCUs whose place the split found
    std::vector<Track> guesses;
    std::vector<Track> carried;  // each chunk's decode carried on past its end
    std::vector<Track> serial;   // decodes carried on through chunks never met
    std::vector<Segment> segments;

    // The guesses under way: each task guesses two chunks, then carries the first on to
    // the second, and the second on to the next task's first once both tasks have guessed.
    std::vector<std::uint64_t> chunk_bits;  // where each chunk begins, and the end of the data
    std::int64_t total_mcus = 0;
    std::size_t records = SIZE_MAX;  // a guess stops at this many boundaries
    SplitTrace* trace = nullptr;
    // For each pair of neighbouring tasks, how many of the two have guessed: the second
    // carries on across them.
    std::unique_ptr<std::atomic<int>[]> guessed_pairs;

    // The chain of true decode, put together as the meetings come in; under `lock`.
    mutable std::mutex lock;
    mutable std::condition_variable advanced;
    std::vector<char> guessed;  // each chunk's guess is done
    std::vector<char> carried_on;
    std::vector<Decoder::Meeting> meetings;
    int chain_chunk = 0;          // the chunk whose guess the chain is in
    std::size_t chain_first = 0;  // from this record of it
    bool chain_in_guess = false;  // its segment is in
    bool chain_ended = false;
    bool chain_stopped = false;  // at a chunk never met: Finish decodes on
    bool failed = false;
    std::int64_t known_now = -1;  // the last MCU whose place the chain holds

    int Chunks() const { return int(guesses.size()); }

    void Push(const Track& track, std::size_t first, std::size_t last) {
        Segment segment{&track, first, last, 0, {}};
        if (!segments.empty()) {
            const Segment& before = segments.back();
            segment.mcu = before.mcu + std::int64_t(before.last - before.first);
            const Sums end = before.track->SumsAt(before.last),
                       begin = before.track->SumsAt(before.first);
            for (std::size_t c = 0; c < 4; ++c)
                segment.dc[c] = before.dc[c] + (end[c] - begin[c]);
        }
        segments.push_back(segment);
        known_now = segment.mcu + std::int64_t(last - first);
    }

    // Carries the chain on as far as the meetings known allow. With `serially`, once
    // every guess is done, a chunk never met is decoded through by the decode before it
    // until that meets a later one; without, the chain stops there. Under the lock.
    void Advance(bool serially) {
        const Decoder decoder{coding, data.get(), end_bits};
        const int count = Chunks();
        while (!chain_ended && !failed) {
            const int k = chain_chunk;
            if (!chain_in_guess) {
                if (!guessed[std::size_t(k)])
                    break;
                const Track& guess = guesses[std::size_t(k)];
                Push(guess, chain_first, guess.at.size() - 1);
                chain_in_guess = true;
            }
            if (k + 1 == count) {
                chain_ended = true;
                break;
            }
            if (!carried_on[std::size_t(k)])
                break;
            const Track* carried_track = &carried[std::size_t(k)];
            Decoder::Meeting meeting = meetings[std::size_t(k)];
            int met = k + 1;
            if (meeting.chunk < 0 && !carried_track->broken && k + 2 < count) {
                if (!serially) {
                    chain_stopped = true;
                    break;
                }
                if (trace)
                    ++trace->continued;
                Push(*carried_track, 0, carried_track->at.size() - 1);
                Track& more = serial.emplace_back();
                more.components = coding.components;
                std::vector<const Track*> later;
                for (int j = k + 2; j < count; ++j)
                    later.push_back(&guesses[std::size_t(j)]);
                meeting =
                    decoder.CarryOn(more, carried_track->at.back(),
                                    carried_track->SumsAt(carried_track->at.size() - 1), later);
                carried_track = &more;
                met = k + 2;
            }
            Push(*carried_track, 0, carried_track->at.size() - 1);
            if (meeting.chunk < 0) {
                chain_ended =
                    true;  // the decode carried on to the end of the data, or to a bad code
                break;
            }
            chain_chunk = met + meeting.chunk;
            chain_first = meeting.record;
            chain_in_guess = false;
            if (trace)
                trace->sync_bits[std::size_t(chain_chunk) - 1] =
                    std::int64_t(guesses[std::size_t(chain_chunk)].at[chain_first] -
                                 chunk_bits[std::size_t(chain_chunk)]);
        }
        advanced.notify_all();
    }

    // Chunk `k`'s true decode carried on past its end to meet the next chunk's guess,
    // unless a guess failed (its track may be cut short anywhere).
    void CarryOn(int k) {
        {
            const std::lock_guard held(lock);
            if (failed)
                return;
        }
        const Decoder decoder{coding, data.get(), end_bits};
        const Track& own = guesses[std::size_t(k)];
        const Track* next[] = {&guesses[std::size_t(k) + 1]};
        Decoder::Meeting meeting;
        bool ok = true;
        try {
            meeting = decoder.CarryOn(carried[std::size_t(k)], own.at.back(),
                                      own.SumsAt(own.at.size() - 1), next);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        const std::lock_guard held(lock);
        meetings[std::size_t(k)] = meeting;
        carried_on[std::size_t(k)] = 1;
        failed = failed || !ok;
    }

    // The position of MCU `mcu` and the true DC sums there.
    std::pair<std::uint64_t, Sums> At(std::int64_t mcu) const {
        const auto found =
            std::upper_bound(segments.begin(), segments.end(), mcu,
                             [](std::int64_t m, const Segment& s) { return m < s.mcu; });
        const Segment& s = *(found - 1);
        const std::size_t record = s.first + std::size_t(mcu - s.mcu);
        const Sums here = s.track->SumsAt(record), there = s.track->SumsAt(s.first);
        Sums sums{};
        for (int c = 0; c < coding.components; ++c)
            sums[std::size_t(c)] =
                s.dc[std::size_t(c)] + (here[std::size_t(c)] - there[std::size_t(c)]);
        return {s.track->at[record], sums};
    }

    // The same while guesses may still be adding to the chain.
    std::pair<std::uint64_t, Sums> LockedAt(std::int64_t mcu) const {
        const std::lock_guard held(lock);
        return At(mcu);
    }

    // Where each component's first DC difference of the MCU at `position` lies.
    struct FirstDc {
        std::uint64_t begin = 0, end = 0;
        int difference = 0;
    };
    std::optional<std::array<FirstDc, 4>> FirstDcs(std::uint64_t position) const {
        std::array<FirstDc, 4> firsts{};
        BitReader reader(data.get(), position);
        const bool ok = DecodeMcu(
            reader, coding, [&](int block, int difference, std::uint64_t begin, std::uint64_t end) {
                const int c = coding.block_component[std::size_t(block)];
                if (coding.first_block[std::size_t(c)] == block)
                    firsts[std::size_t(c)] = {begin, end, difference};
            });
        if (!ok)
            return std::nullopt;
        return firsts;
    }

    // The code of a DC value re-coded for a prediction of zero: its size category's
    // Huffman code, then its bits; nothing when the table has no code for that size.
    static std::optional<std::pair<int, int>> DcCode(const HuffmanTable& table, int value) {
        const int size = BitLength(std::uint32_t(value < 0 ? -value : value));
        if (size > 15 || table.code_length[std::size_t(size)] == 0)
            return std::nullopt;
        return std::pair<int, int>(size, value < 0 ? value + (1 << size) - 1 : value);
    }
};

ScanSplit::ScanSplit(std::unique_ptr<State> state) : state_(std::move(state)) {}
ScanSplit::ScanSplit(ScanSplit&&) noexcept = default;
ScanSplit& ScanSplit::operator=(ScanSplit&&) noexcept = default;
ScanSplit::~ScanSplit() = default;

int ScanSplit::McuRows() const {
    return state_->mcu_rows;
}

int ScanSplit::McuHeight() const {
    return state_->mcu_height;
}

std::optional<ScanSplit> ScanSplit::Find(std::span<const std::uint8_t> bytes, const Layout& layout,
                                         int chunks, SplitTrace* trace) {
    return Run(bytes, layout, chunks, trace, 0);
}

std::optional<ScanSplit> ScanSplit::FindTo(std::span<const std::uint8_t> bytes,
                                           const Layout& layout, int rows) {
    if (rows < 1)
        return std::nullopt;
    return Run(bytes, layout, 1, nullptr, rows);
}

std::optional<ScanSplit> ScanSplit::Run(std::span<const std::uint8_t> bytes, const Layout& layout,
                                        int chunks, SplitTrace* trace, int rows) {
    std::optional<ScanSplit> split = Begin(bytes, layout, chunks, trace, rows);
    if (!split)
        return std::nullopt;
    auto guess = [&](int task, int) { split->Guess(task); };
    kernel::RunTasks(split->GuessTasks(), kernel::WorkerCount(), guess);
    if (!split->Finish())
        return std::nullopt;
    return split;
}

std::optional<ScanSplit> ScanSplit::Begin(std::span<const std::uint8_t> bytes, const Layout& layout,
                                          int chunks, SplitTrace* trace) {
    return Begin(bytes, layout, chunks, trace, 0);
}

std::optional<ScanSplit> ScanSplit::Begin(std::span<const std::uint8_t> bytes, const Layout& layout,
                                          int chunks, SplitTrace* trace, int rows) {
    if ((layout.frame_marker != 0xC0 && layout.frame_marker != 0xC1) || layout.precision != 8 ||
        layout.scans.size() != 1 || !layout.has_end || layout.width < 1 || layout.height < 1)
        return std::nullopt;
    const Scan& scan = layout.scans[0];
    if (scan.restart_interval != 0 || !scan.restarts.empty() || scan.end != layout.end ||
        scan.components.size() != layout.components.size())
        return std::nullopt;
    if (layout.components.size() == 1 &&
        (layout.components[0].h != 1 || layout.components[0].v != 1))
        return std::nullopt;
    std::optional<ScanCoding> coding = ReadScanCoding(bytes, layout);
    if (!coding)
        return std::nullopt;

    auto state = std::make_unique<State>();
    State& s = *state;
    s.coding = std::move(*coding);
    s.header_end = scan.data_begin;
    s.frame_begin = layout.frame_begin;
    s.height = layout.height;
    const int mcu_width = 8 * layout.MaxH();
    s.mcu_height = 8 * layout.MaxV();
    s.mcus_per_row = (layout.width + mcu_width - 1) / mcu_width;
    s.mcu_rows = (layout.height + s.mcu_height - 1) / s.mcu_height;
    if (rows > s.mcu_rows)
        return std::nullopt;
    // Every MCU, or those up to the first of row `rows`.
    const std::int64_t total_mcus = std::int64_t(s.mcus_per_row) * (rows > 0 ? rows : s.mcu_rows);
    s.known_mcus = s.total_mcus = total_mcus;

    // Chunks of the stuffed data, none beginning just after an FF.
    const std::span<const std::uint8_t> stuffed =
        bytes.subspan(scan.data_begin, scan.end - scan.data_begin);
    std::vector<std::size_t> begins;
    if (trace && !trace->starts.empty()) {
        begins = trace->starts;
    } else {
        if (rows == 0 && stuffed.size() < std::size_t(chunks) * kMinChunkBytes)
            return std::nullopt;
        for (int k = 0; k < chunks; ++k)
            begins.push_back(stuffed.size() * std::size_t(k) / std::size_t(chunks));
    }
    for (std::size_t& b : begins)
        if (b > 0 && b < stuffed.size() && stuffed[b - 1] == 0xFF)
            ++b;
    begins.push_back(stuffed.size());
    for (std::size_t k = 1; k < begins.size(); ++k)
        if (begins[k] <= begins[k - 1] || begins[0] != 0)
            return std::nullopt;
    const int count = int(begins.size()) - 1;
    const int workers = kernel::WorkerCount();

    // Every FF must be a stuffed one: the data of each chunk without them, and where it
    // begins once they are out.
    std::vector<std::size_t> unstuffed(std::size_t(count) + 1, 0);
    std::vector<char> regular(std::size_t(count), 1);
    auto count_stuffing = [&](int k, int) {
        std::size_t ffs = 0;
        const std::uint8_t* p = stuffed.data() + begins[std::size_t(k)];
        const std::uint8_t* end = stuffed.data() + begins[std::size_t(k) + 1];
        while ((p = static_cast<const std::uint8_t*>(std::memchr(p, 0xFF, std::size_t(end - p))))) {
            if (p + 1 >= end || p[1] != 0) {
                regular[std::size_t(k)] = 0;
                return;
            }
            ++ffs;
            p += 2;
        }
        unstuffed[std::size_t(k) + 1] = begins[std::size_t(k) + 1] - begins[std::size_t(k)] - ffs;
    };
    kernel::RunTasks(count, workers, count_stuffing);
    if (std::find(regular.begin(), regular.end(), 0) != regular.end())
        return std::nullopt;
    for (std::size_t k = 1; k < unstuffed.size(); ++k)
        unstuffed[k] += unstuffed[k - 1];
    s.data = std::make_unique_for_overwrite<std::uint8_t[]>(unstuffed.back() + kReadPadding);
    std::memset(s.data.get() + unstuffed.back(), 0, kReadPadding);
    s.end_bits = std::uint64_t(unstuffed.back()) * 8;
    auto unstuff = [&](int k, int) {
        const std::uint8_t* p = stuffed.data() + begins[std::size_t(k)];
        const std::uint8_t* end = stuffed.data() + begins[std::size_t(k) + 1];
        std::uint8_t* out = s.data.get() + unstuffed[std::size_t(k)];
        while (p < end) {
            const auto* ff =
                static_cast<const std::uint8_t*>(std::memchr(p, 0xFF, std::size_t(end - p)));
            const std::size_t run = std::size_t((ff ? ff + 1 : end) - p);
            std::memcpy(out, p, run);
            out += run;
            p += run + (ff ? 1 : 0);
        }
    };
    kernel::RunTasks(count, workers, unstuff);

    // The guesses to run, side by side; the first chunk's is the true decode.
    s.chunk_bits.resize(std::size_t(count) + 1);
    for (int k = 0; k < count; ++k)
        s.chunk_bits[std::size_t(k)] = unstuffed[std::size_t(k)] * 8;
    s.chunk_bits[std::size_t(count)] = s.end_bits;
    if (rows > 0)
        s.records = std::size_t(total_mcus) + 1;
    s.trace = trace;
    if (trace) {
        trace->sync_bits.assign(std::size_t(count) - 1, -1);
        trace->continued = 0;
    }
    s.guesses.resize(std::size_t(count));
    s.carried.resize(std::size_t(count));
    for (int k = 0; k < count; ++k)
        s.guesses[std::size_t(k)].components = s.carried[std::size_t(k)].components =
            s.coding.components;
    s.serial.reserve(std::size_t(count));
    s.segments.reserve(3 * std::size_t(count));
    s.guessed_pairs = std::make_unique<std::atomic<int>[]>(std::size_t(count));
    s.guessed.assign(std::size_t(count), 0);
    s.carried_on.assign(std::size_t(count), 0);
    s.meetings.assign(std::size_t(count), Decoder::Meeting{});
    return ScanSplit(std::move(state));
}

int ScanSplit::GuessTasks() const {
    return (state_->Chunks() + 1) / 2;
}

void ScanSplit::Guess(int task) {
    State& s = *state_;
    const int count = s.Chunks();
    const int k = 2 * task;
    const Decoder decoder{s.coding, s.data.get(), s.end_bits};
    auto lane = [&](int chunk) {
        Decoder::Lane guessed(decoder, s.guesses[std::size_t(chunk)],
                              s.chunk_bits[std::size_t(chunk)],
                              s.chunk_bits[std::size_t(chunk) + 1]);
        guessed.records = s.records;
        return guessed;
    };
    // A task may not throw: one that runs out of memory (or gives up) leaves its mark.
    bool ok = true;
    try {
        Decoder::Lane first = lane(k);
        std::optional<Decoder::Lane> second;
        if (k + 1 < count)
            second.emplace(lane(k + 1));
        ok = decoder.Guess(first, second ? &*second : nullptr);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    {
        const std::lock_guard held(s.lock);
        s.guessed[std::size_t(k)] = 1;
        if (k + 1 < count)
            s.guessed[std::size_t(k) + 1] = 1;
        s.failed = s.failed || !ok;
    }
    if (ok && k + 1 < count)
        s.CarryOn(k);
    // Across to the next task's first chunk, and from the task before: by whichever of the
    // two tasks guessed last.
    if (k + 2 < count &&
        s.guessed_pairs[std::size_t(task)].fetch_add(1, std::memory_order_acq_rel) == 1)
        s.CarryOn(k + 1);
    if (task > 0 &&
        s.guessed_pairs[std::size_t(task) - 1].fetch_add(1, std::memory_order_acq_rel) == 1)
        s.CarryOn(k - 1);
    const std::lock_guard held(s.lock);
    s.Advance(false);
}

bool ScanSplit::WaitForRow(int row) const {
    const State& s = *state_;
    const std::int64_t mcu = std::int64_t(std::min(row, s.mcu_rows)) * s.mcus_per_row;
    std::unique_lock held(s.lock);
    s.advanced.wait(
        held, [&] { return s.known_now >= mcu || s.failed || s.chain_ended || s.chain_stopped; });
    return s.known_now >= mcu && !s.failed;
}

bool ScanSplit::Finish() {
    State& s = *state_;
    const std::lock_guard held(s.lock);
    s.Advance(true);
    if (s.failed || !s.chain_ended)
        return false;
    const std::int64_t total_mcus = s.total_mcus;
    // The true decode must hold every MCU, without a restart of a guess inside it, and
    // end inside the data; its DC predictions must stay inside libjpeg's integers.
    std::uint64_t magnitude = 0;
    for (const auto* tracks : {&s.guesses, &s.carried, &s.serial})
        for (const Track& t : *tracks)
            magnitude += t.magnitude;
    if (magnitude >= 0x7FFFFFFF)
        return false;
    const Segment& last = s.segments.back();
    if (last.mcu + std::int64_t(last.last - last.first) < total_mcus)
        return false;
    while (s.segments.size() > 1 && s.segments.back().mcu > total_mcus)
        s.segments.pop_back();
    Segment& end = s.segments.back();
    end.last = end.first + std::size_t(total_mcus - end.mcu);
    // The first chunk's guess is the true decode only if it never started again.
    if (s.segments[0].track->at[0] != 0)
        return false;
    for (const Segment& segment : s.segments)
        if (segment.track->RestartsIn(segment.first, segment.last))
            return false;
    return end.track->at[end.last] <= s.end_bits;
}

bool ScanSplit::CanStartAt(int row) const {
    const State& s = *state_;
    if (row < 0 || std::int64_t(row) * s.mcus_per_row > s.known_mcus)
        return false;
    const auto [position, sums] = s.LockedAt(std::int64_t(row) * s.mcus_per_row);
    const auto firsts = s.FirstDcs(position);
    if (!firsts)
        return false;
    for (int c = 0; c < s.coding.components; ++c) {
        const HuffmanTable& table = *s.coding.dc[s.coding.first_block[std::size_t(c)]];
        if (!State::DcCode(table, int(sums[std::size_t(c)]) + (*firsts)[std::size_t(c)].difference))
            return false;
    }
    return true;
}

std::vector<std::uint8_t> ScanSplit::Stream(std::span<const std::uint8_t> bytes, int first_row,
                                            int rows) const {
    const State& s = *state_;
    if (first_row < 0 || rows < 1 || std::int64_t(first_row) * s.mcus_per_row > s.known_mcus ||
        (first_row + rows < s.mcu_rows &&
         std::int64_t(first_row + rows) * s.mcus_per_row > s.known_mcus))
        return {};
    const auto [position, sums] = s.LockedAt(std::int64_t(first_row) * s.mcus_per_row);
    const std::uint64_t end =
        first_row + rows >= s.mcu_rows
            ? s.end_bits
            : s.LockedAt(std::int64_t(first_row + rows) * s.mcus_per_row).first;
    const auto firsts = s.FirstDcs(position);
    if (!firsts)
        return {};
    // The first MCU's DC codes may run past the end of the data where the split found the
    // MCUs only up to here (the rest is libjpeg's to find).
    for (int c = 0; c < s.coding.components; ++c)
        if ((*firsts)[std::size_t(c)].end > end)
            return {};

    std::vector<std::uint8_t> out;
    // With room for the worst case of one block of the copy.
    out.reserve(s.header_end + std::size_t((end - position) / 8 * 102 / 100) + 8 * kCopyBlockWords +
                64);
    out.insert(out.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(s.header_end));
    const int height = std::min(s.height - first_row * s.mcu_height, rows * s.mcu_height);
    out[s.frame_begin + 5] = std::uint8_t(height >> 8);
    out[s.frame_begin + 6] = std::uint8_t(height);
    BitWriter writer(out);
    std::uint64_t cursor = position;
    for (int c = 0; c < s.coding.components; ++c) {
        const State::FirstDc& dc = (*firsts)[std::size_t(c)];
        const HuffmanTable& table = *s.coding.dc[s.coding.first_block[std::size_t(c)]];
        const auto code = State::DcCode(table, int(sums[std::size_t(c)]) + dc.difference);
        if (!code)
            return {};
        writer.Copy(s.data.get(), cursor, dc.begin);
        writer.Put(table.code[std::size_t(code->first)],
                   table.code_length[std::size_t(code->first)]);
        writer.Put(std::uint32_t(code->second), code->first);
        cursor = dc.end;
    }
    writer.Copy(s.data.get(), cursor, end);
    writer.Finish();
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

namespace {

// The first row of share `k` of `count` where a stream may begin, waiting for the split to
// find the rows: -1 when there is none, -2 when the rows are not found in time.
int FirstStartInShare(const ScanSplit& split, int k, int count, int context) {
    const int rows = split.McuRows();
    for (int row = rows * k / count; row < rows * (k + 1) / count; ++row) {
        const int start = std::max(0, row - context);
        if (!split.WaitForRow(start))
            return -2;
        if (split.CanStartAt(start))
            return row;
    }
    return -1;
}

}  // namespace

SplitBandCut CutSplitBand(const ScanSplit& split, int index, int count, bool with_context,
                          Band& band) {
    const int rows = split.McuRows();
    const int context = with_context ? 1 : 0;
    const int first = index == 0 ? 0 : FirstStartInShare(split, index, count, context);
    if (first == -2)
        return SplitBandCut::NotYet;
    if (first < 0)
        return SplitBandCut::None;
    // The band runs to where the next band begins.
    int next = rows;
    for (int k = index + 1; k < count; ++k) {
        const int start = FirstStartInShare(split, k, count, context);
        if (start == -2)
            return SplitBandCut::NotYet;
        if (start >= 0) {
            next = start;
            break;
        }
    }
    band.first_row = first;
    band.rows = next - first;
    band.stream_first_row = std::max(0, first - context);
    band.stream_rows = std::min(rows, next + context) - band.stream_first_row;
    const int stream_end = band.stream_first_row + band.stream_rows;
    if (stream_end < rows && !split.WaitForRow(stream_end))
        return SplitBandCut::NotYet;
    return SplitBandCut::Found;
}

}  // namespace codecs::jpeg
