#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdi::detail {

// How a stretch weighs the source along one axis.
enum class AxisFilter {
    kNearest,  // the source pixel under the destination pixel's centre
    kSmooth,   // exact area average when shrinking, bilinear when enlarging
};

// One axis of a stretch in exact rational terms: destination pixel i of the rectangle covers
// the source span [N(i), N(i + 1)) / D, where N(i) = bitmap · (src_pos · out_len + i · src_len)
// and D = logical · out_len, in source bitmap pixels.
struct AxisMapping {
    std::int64_t src_pos = 0;    // source rectangle start, logical units
    std::int64_t src_len = 1;    // source rectangle length, logical units, above 0
    std::int64_t logical = 1;    // logical size of the source context, above 0
    std::int64_t bitmap = 1;     // size of the source bitmap in pixels, above 0
    std::int64_t out_len = 1;    // destination pixels the rectangle spans, above 0
    std::int64_t out_begin = 0;  // the destination pixels to consider: [out_begin, out_end)
    std::int64_t out_end = 1;
};

// For each written destination pixel, a run of source pixels with fixed-point weights that
// sum to exactly 1 << shift. The written pixels are one run [first_out, end_out) of the
// rectangle's pixels: those whose source footprint lies at least partly inside the bitmap.
struct AxisTaps {
    int first_out = 0;
    int end_out = 0;
    int shift = 15;
    std::vector<std::int32_t> start;       // per written pixel: its first source pixel
    std::vector<std::int32_t> offset;      // per written pixel, plus one: its first weight
    std::vector<std::uint32_t> weights;    // at most 1 << 15 each when shift is 15
    std::vector<std::uint16_t> weights16;  // the same weights when shift is 15, else empty

    int written() const noexcept { return end_out - first_out; }
    // Of written pixel k, counted from 0 as the destination's pixels are: its first source
    // pixel, where its weights start and how many it has.
    int first_source(int k) const noexcept { return start[Index(k)]; }
    int first_weight(int k) const noexcept { return offset[Index(k)]; }
    int taps(int k) const noexcept { return offset[Index(k) + 1] - offset[Index(k)]; }
    // The source pixels that any written pixel reads: [src_begin(), src_end()).
    int src_begin() const noexcept { return start.empty() ? 0 : start.front(); }
    int src_end() const noexcept {
        return start.empty() ? 0 : start.back() + taps(int(start.size()) - 1);
    }

private:
    static std::size_t Index(int k) noexcept { return static_cast<std::size_t>(k); }
};

// The larger fixed-point precision, for shrinks so steep that 15 bits would leave each source
// pixel too few weight steps.
inline constexpr int kFineShift = 24;
inline constexpr int kCoarseShift = 15;

// Fills `out` for one axis; answers false only when memory runs out.
bool BuildAxisTaps(const AxisMapping& mapping, AxisFilter filter, AxisTaps* out) noexcept;

}  // namespace gdi::detail
