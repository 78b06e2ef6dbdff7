#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The segment structure of a JPEG file, read from its markers without decoding anything:
// what the scan limits, the scan pruning and the band decoding are decided from.
namespace codecs::jpeg {

struct Component {
    int id = 0;
    int h = 1;  // sampling factors
    int v = 1;
};

struct Scan {
    std::size_t begin = 0;        // the FF of its SOS marker
    std::size_t data_begin = 0;   // the first byte of its entropy-coded data
    std::size_t end = 0;          // the FF of the marker after the data, or the file's end
    std::vector<int> components;  // indexes into Layout::components
    int ss = 0, se = 63, ah = 0, al = 0;
    int restart_interval = 0;  // MCUs between restart markers, 0 for none
    // The FF of each restart marker inside the data, in order; `restart_numbers_ok` tells
    // whether they count D0 … D7 round from D0 as they should.
    std::vector<std::size_t> restarts;
    bool restart_numbers_ok = true;
};

struct Layout {
    int frame_marker = 0;  // 0xC0 … 0xCF
    int precision = 8;
    int width = 0;
    int height = 0;
    std::size_t frame_begin = 0;  // the FF of the frame marker
    std::vector<Component> components;
    std::vector<Scan> scans;
    // The file has more scans than the walk was allowed to record; `scans` holds the first.
    bool scans_cut = false;
    // Where the EOI marker begins; the file's size when it has none.
    std::size_t end = 0;
    bool has_end = false;

    bool Progressive() const { return frame_marker == 0xC2 || frame_marker == 0xCA; }
    bool Arithmetic() const { return frame_marker >= 0xC9; }
    int MaxH() const;
    int MaxV() const;
};

// Walks the markers from SOI to EOI (or the file's end), recording at most `max_scans`
// scans. Nothing for bytes that are not a JPEG whose segments all parse (a length past the
// end, a second frame, a scan before the frame, ...): libjpeg's own reading then says what
// is wrong with them.
std::optional<Layout> Walk(std::span<const std::uint8_t> bytes, int max_scans);

// Start-of-frame markers carry the size; C4 (Huffman tables), C8 (reserved) and CC
// (arithmetic conditioning) share their range but are not frames.
constexpr bool IsFrame(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace codecs::jpeg
