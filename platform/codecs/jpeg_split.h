#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/codecs/jpeg_bands.h"
#include "platform/codecs/jpeg_huffman.h"
#include "platform/codecs/jpeg_markers.h"

// A baseline JPEG without restart markers cut into bands all the same. The scan is cut into
// one chunk per worker; each chunk is decoded from a guess (an MCU begins at its first bit),
// noting every MCU boundary it passes and the DC sums there. Huffman codes fall back into
// step within a few hundred bits, so the true decode of the chunk before, carried on past
// its end, soon arrives at an MCU boundary the guess noted as well: from there the guess is
// the true decode. Where they never meet in the chunk, the decode before carries on through
// it, serially, until it meets a later one. With every MCU's place and DC prediction known,
// each band becomes a stream of its own: its bits with the first DC differences re-coded for
// a prediction of zero, as if a restart marker stood before it.
namespace codecs::jpeg {

// What a split did, for tests and measurements.
struct SplitTrace {
    // In: where the chunks begin, in bytes from the start of the scan's data (the first
    // is 0); empty for even chunks, one per worker.
    std::vector<std::size_t> starts;
    // Out: for each chunk after the first, the bits from its start to the MCU boundary
    // where the decode before it met its own, or -1 when it was never met; and how many
    // times a decode carried on serially through a chunk it never met.
    std::vector<std::int64_t> sync_bits;
    int continued = 0;
    int bands = 0;  // out: how many bands the rows were cut into
};

class ScanSplit {
public:
    // Nothing when the file is not one scan of Huffman-coded baseline data over every
    // component (or a grey one), without restart markers, whose MCUs all decode from
    // the data before its end; or when the chunks are too small.
    static std::optional<ScanSplit> Find(std::span<const std::uint8_t> bytes, const Layout& layout,
                                         int chunks, SplitTrace* trace);

    // The true decode from the start of the scan to MCU row `rows`, on the calling thread
    // alone and without guesses: enough for a stream from any row up to `rows` (the last
    // stream then runs to the end of the data). Nothing as for Find, or when the data ends
    // before that row.
    static std::optional<ScanSplit> FindTo(std::span<const std::uint8_t> bytes,
                                           const Layout& layout, int rows);

    // Find in steps, for a caller that runs the guesses among other work: nothing as for
    // Find; then GuessTasks() tasks, each run once by Guess on any thread, while other
    // threads may wait for rows with WaitForRow and use those rows; then Finish, after
    // every guess.
    static std::optional<ScanSplit> Begin(std::span<const std::uint8_t> bytes, const Layout& layout,
                                          int chunks, SplitTrace* trace);
    int GuessTasks() const;
    void Guess(int task);
    // Waits until the true decode is known up to the first MCU of row `row`: false when it
    // will not be before Finish (a chunk never met, whose decode Finish carries on), or
    // never (a guess failed, the data ends first).
    bool WaitForRow(int row) const;
    // What Find checks after its guesses; false when the file does not split after all,
    // and whatever was made of its rows meanwhile must be thrown away.
    bool Finish();

    ScanSplit(ScanSplit&&) noexcept;
    ScanSplit& operator=(ScanSplit&&) noexcept;
    ~ScanSplit();

    int McuRows() const;
    int McuHeight() const;
    // Whether a stream may begin at MCU row `row`: the row is one the split found, and the
    // file's DC tables have codes for the first DC values re-coded there.
    bool CanStartAt(int row) const;
    // The bytes of a JPEG holding MCU rows [first_row, first_row + rows): the headers with
    // that height, then those MCUs' bits (to the end of the data for the last row). Empty
    // when the first DC values cannot be re-coded, or the split did not find the rows.
    std::vector<std::uint8_t> Stream(std::span<const std::uint8_t> bytes, int first_row,
                                     int rows) const;

private:
    struct State;
    explicit ScanSplit(std::unique_ptr<State> state);
    // Find over `chunks`, or with `rows` above 0, FindTo; Begin for either.
    static std::optional<ScanSplit> Run(std::span<const std::uint8_t> bytes, const Layout& layout,
                                        int chunks, SplitTrace* trace, int rows);
    static std::optional<ScanSplit> Begin(std::span<const std::uint8_t> bytes, const Layout& layout,
                                          int chunks, SplitTrace* trace, int rows);
    std::unique_ptr<State> state_;
};

// Band `index` of `count` over the split, cut as PlanBands cuts a file with restart markers
// (the overlap for smooth upsampling is one MCU row): from the first row of its even share
// where a stream may begin to where the next band begins. While the guesses run, it waits
// for the rows it needs.
enum class SplitBandCut {
    Found,
    None,    // no row of its share may begin a stream: the band before runs on over it
    NotYet,  // its rows are not found before Finish
};
SplitBandCut CutSplitBand(const ScanSplit& split, int index, int count, bool with_context,
                          Band& band);

}  // namespace codecs::jpeg
