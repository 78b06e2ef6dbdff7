#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/codecs/jpeg_markers.h"

// A baseline JPEG with restart markers can be cut at any row of MCUs where a restart
// interval begins, and each piece decoded on its own: the headers with the piece's height,
// then its intervals with their restart markers renumbered from D0.
namespace codecs::jpeg {

struct Band {
    int first_row = 0;  // MCU rows of the picture that this band's pixels come from
    int rows = 0;
    // The MCU rows its stream holds: one restart step more on each side where smooth
    // chroma upsampling reads the rows beyond the band.
    int stream_first_row = 0;
    int stream_rows = 0;
};

struct BandPlan {
    int mcu_height = 0;  // pixels of one MCU row at full size
    std::vector<Band> bands;
};

// How the file splits into up to `wanted` bands of whole restart steps, or nothing when
// it is not a single-scan Huffman-coded baseline file with every component in its one
// scan (or a grey one), with restart markers where its DRI puts them, numbered in order.
// `with_context` asks for the overlap that smooth upsampling of vertically subsampled
// chroma needs.
std::optional<BandPlan> PlanBands(const Layout& layout, int wanted, bool with_context);

// The bytes of a JPEG holding only `band`'s stream rows.
std::vector<std::uint8_t> BandStream(std::span<const std::uint8_t> bytes, const Layout& layout,
                                     const BandPlan& plan, const Band& band);

}  // namespace codecs::jpeg
