#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/stretch_axis.h"

namespace gdi::detail {

// Blends `taps` consecutive source rows, `stride` bytes apart, with the weights (which sum to
// 1 << shift) over `bytes` channel bytes, into channel values with 8 fractional bits.
using BlendRowsFn = void (*)(const std::uint8_t* top, std::ptrdiff_t stride,
                             const std::uint32_t* weights, int taps, int bytes, std::uint16_t* out);

// Writes the written pixels of `h` into `dst` (the first of them in the destination row) from
// one blended row whose first pixel is source column h.src_begin(), with the fourth byte
// as `AlphaOut` says.
using BlendColumnsFn = void (*)(const std::uint16_t* blended, const AxisTaps& h, Pixel* dst);

// What the fourth byte of a written pixel becomes.
enum class AlphaOut {
    kOpaque,         // 0xFF: an opaque source
    kStraight,       // the blended fourth channel, colour as blended (nearest pixels)
    kUnpremultiply,  // rows blended premultiplied; colour divided back by the alpha
};

// The loops for the instruction set in use: AVX2 where the processor has it, else SSE2.
// With `premultiply` the rows are weighed premultiplied by their alpha.
BlendRowsFn PickBlendRows(int shift, bool premultiply = false) noexcept;
BlendColumnsFn PickBlendColumns(int shift, AlphaOut alpha = AlphaOut::kOpaque) noexcept;

// Both sets give bit-identical results; tests switch between them to show it.
enum class KernelSet { kBaseline, kAvx2 };
bool Avx2Runs() noexcept;
// Answers false, changing nothing, for AVX2 on a processor without it.
bool UseKernels(KernelSet set) noexcept;

// The AVX2 loops; call only when Avx2Runs().
BlendRowsFn PickBlendRowsAvx2(int shift, bool premultiply) noexcept;
BlendColumnsFn PickBlendColumnsAvx2(int shift, AlphaOut alpha) noexcept;

}  // namespace gdi::detail
