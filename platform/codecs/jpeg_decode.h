#pragma once

#include <cstdint>
#include <span>

#include "core/result.h"
#include "platform/codecs/codecs.h"

// The JPEG decoder and the faster ways it may take, each of which must give the pixels of
// the whole file decoded serially; tests compare them.
namespace codecs::jpeg {

enum class Way {
    Whole,   // the whole file, serially
    Pruned,  // a progressive file at 1/8 without the scans that scale does not read
    Bands,   // a file with restart markers in bands on the worker pool
    Split,   // a baseline file without them, cut into bands where its MCUs were found
};

struct SplitTrace;

struct Ways {
    bool prune = true;
    bool bands = true;
    // Pictures of fewer pixels of their own (the entropy decoding costs by them, whatever
    // the scale) are decoded serially: a band's set-up would cost more than it saves.
    std::int64_t band_min_pixels = 1'000'000;
    bool split = true;
    // Below this the chunks are too short for the guesses to pay.
    std::int64_t split_min_pixels = 4'000'000;
    SplitTrace* split_trace = nullptr;  // what the split did, for tests and measurements
};

// Decodes as decode::Jpeg does, taking only the ways allowed; `used`, when given, tells
// which way made the pixels.
core::Result<Picture> Decode(std::span<const std::uint8_t> bytes, const DecodeOptions& options,
                             const Ways& ways, Way* used);

}  // namespace codecs::jpeg
