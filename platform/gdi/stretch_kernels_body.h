#pragma once

// The stretch's inner loops, compiled once per instruction set: each file that includes this
// one gets its own copies, in an unnamed namespace so that no copy for a newer instruction set
// can stand in for another at link time. Include it after every standard header.

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/gdi/stretch_kernels.h"

namespace gdi::detail {

static_assert(std::endian::native == std::endian::little,
              "channel byte k of a pixel is taken as bits 8k to 8k + 7 of its value");

namespace {

// Rows are blended a slice at a time so that the accumulators stay in the first-level cache
// however wide the picture is.
constexpr int kSlice = 2048;

// Kept out of line: inlined, the weight's 16-bit type is folded away and the vectoriser falls
// back to 32-bit multiplies that SSE2 lacks, instead of a 16 × 16 → 32-bit one.
template <bool kFirst>
[[gnu::noinline]] void AddRow(const std::uint8_t* __restrict row, std::uint16_t w, int n,
                              std::uint32_t* __restrict acc) {
    for (int k = 0; k < n; ++k) {
        const std::uint32_t product = std::uint32_t(row[k]) * w;
        acc[k] = kFirst ? product : acc[k] + product;
    }
}

// Four rows at once: the accumulators are read and written once for four products, which
// is what bounds the blend of a steep shrink (every source row of a big photo passes here).
// The sum is the one four AddRow calls make, as it stays below 2^32.
template <bool kFirst>
[[gnu::noinline]] void AddFourRows(const std::uint8_t* const* rows, const std::uint16_t* w, int n,
                                   std::uint32_t* __restrict acc) {
    const std::uint8_t* __restrict r0 = rows[0];
    const std::uint8_t* __restrict r1 = rows[1];
    const std::uint8_t* __restrict r2 = rows[2];
    const std::uint8_t* __restrict r3 = rows[3];
    const std::uint16_t w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3];
    for (int k = 0; k < n; ++k) {
        const std::uint32_t sum = std::uint32_t(r0[k]) * w0 + std::uint32_t(r1[k]) * w1 +
                                  std::uint32_t(r2[k]) * w2 + std::uint32_t(r3[k]) * w3;
        acc[k] = kFirst ? sum : acc[k] + sum;
    }
}

// A 24-bit weight as two 12-bit halves, so that the products stay 16 × 16 → 32-bit ones;
// the sum is the same as with one 32-bit multiply, modulo 2^32 as well.
template <bool kFirst>
[[gnu::noinline]] void AddRow(const std::uint8_t* __restrict row, std::uint32_t w, int n,
                              std::uint32_t* __restrict acc) {
    const auto high = std::uint16_t(w >> 12), low = std::uint16_t(w & 0xFFF);
    for (int k = 0; k < n; ++k) {
        const std::uint32_t product =
            ((std::uint32_t(row[k]) * high) << 12) + std::uint32_t(row[k]) * low;
        acc[k] = kFirst ? product : acc[k] + product;
    }
}

template <bool kFirst>
[[gnu::noinline]] void AddFourRows(const std::uint8_t* const* rows, const std::uint32_t* w, int n,
                                   std::uint32_t* __restrict acc) {
    const std::uint8_t* __restrict r0 = rows[0];
    const std::uint8_t* __restrict r1 = rows[1];
    const std::uint8_t* __restrict r2 = rows[2];
    const std::uint8_t* __restrict r3 = rows[3];
    const auto h0 = std::uint16_t(w[0] >> 12), l0 = std::uint16_t(w[0] & 0xFFF);
    const auto h1 = std::uint16_t(w[1] >> 12), l1 = std::uint16_t(w[1] & 0xFFF);
    const auto h2 = std::uint16_t(w[2] >> 12), l2 = std::uint16_t(w[2] & 0xFFF);
    const auto h3 = std::uint16_t(w[3] >> 12), l3 = std::uint16_t(w[3] & 0xFFF);
    for (int k = 0; k < n; ++k) {
        const std::uint32_t high = std::uint32_t(r0[k]) * h0 + std::uint32_t(r1[k]) * h1 +
                                   std::uint32_t(r2[k]) * h2 + std::uint32_t(r3[k]) * h3;
        const std::uint32_t low = std::uint32_t(r0[k]) * l0 + std::uint32_t(r1[k]) * l1 +
                                  std::uint32_t(r2[k]) * l2 + std::uint32_t(r3[k]) * l3;
        const std::uint32_t sum = (high << 12) + low;
        acc[k] = kFirst ? sum : acc[k] + sum;
    }
}

// Brings `n` bytes of straight-alpha pixels to premultiplied ones, each channel the nearest
// to c · a ÷ 255 (exact for every c and a), alpha as it is.
inline void Premultiply(const std::uint8_t* __restrict src, int n, std::uint8_t* __restrict dst) {
    for (int k = 0; k < n; k += 4) {
        const std::uint32_t a = src[k + 3];
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t t = std::uint32_t(src[k + c]) * a + 128;
            dst[k + c] = std::uint8_t((t + (t >> 8)) >> 8);
        }
        dst[k + 3] = std::uint8_t(a);
    }
}

// Weight is uint16_t for 15-bit weights and uint32_t for 24-bit ones. With kPremultiply,
// each source row is premultiplied by its alpha a slice at a time before it is weighed,
// so that a transparent pixel's colour adds nothing.
template <class Weight, int kShift, bool kPremultiply>
void BlendRows(const std::uint8_t* top, std::ptrdiff_t stride, const std::uint32_t* weights,
               int taps, int bytes, std::uint16_t* __restrict out) {
    constexpr std::uint32_t kHalf = std::uint32_t(1) << (kShift - 9);
    alignas(64) std::uint32_t acc[kSlice];
    alignas(64) std::uint8_t premultiplied[kPremultiply ? 4 : 1][kPremultiply ? kSlice : 1];
    // Row t's bytes from k0 on, premultiplied into buffer `slot` when asked.
    auto row = [&](int t, int k0, int n, int slot) {
        const std::uint8_t* source = top + t * stride + k0;
        if constexpr (!kPremultiply)
            return source;
        Premultiply(source, n, premultiplied[slot]);
        return static_cast<const std::uint8_t*>(premultiplied[slot]);
    };
    Weight w[4];
    const std::uint8_t* rows[4];
    for (int k0 = 0; k0 < bytes; k0 += kSlice) {
        const int n = std::min(kSlice, bytes - k0);
        int t = 0;
        for (; t + 4 <= taps; t += 4) {
            for (int i = 0; i < 4; ++i) {
                rows[i] = row(t + i, k0, n, i);
                w[i] = Weight(weights[t + i]);
            }
            if (t == 0)
                AddFourRows<true>(rows, w, n, acc);
            else
                AddFourRows<false>(rows, w, n, acc);
        }
        for (; t < taps; ++t) {
            if (t == 0)
                AddRow<true>(row(t, k0, n, 0), Weight(weights[t]), n, acc);
            else
                AddRow<false>(row(t, k0, n, 0), Weight(weights[t]), n, acc);
        }
        std::uint16_t* __restrict dst = out + k0;
        for (int k = 0; k < n; ++k)
            dst[k] = std::uint16_t((acc[k] + kHalf) >> (kShift - 8));
    }
}

template <class Weight>
const Weight* WeightsOf(const AxisTaps& h) {
    if constexpr (sizeof(Weight) == 2)
        return h.weights16.data();
    else
        return h.weights.data();
}

// Sums stay below 2^32 for 15-bit weights (65280 · 2^15 plus the rounding half); 24-bit
// weights need 64-bit sums. The fourth channel is summed too, so that the four channels of
// a pixel form one vector.
// The four channels of `taps` pixels weighed into `s`. Written out for a fixed count, the
// loop over the channels becomes one vector operation per tap; an enlargement has one or two
// taps a pixel, which the loop for any count would do one channel at a time.
template <int kTaps, class Weight, class Sum>
inline void AddTaps(const std::uint16_t* __restrict p, const Weight* __restrict w, Sum* s) {
    for (int t = 0; t < kTaps; ++t)
        for (int c = 0; c < 4; ++c)
            s[c] += Sum(p[4 * t + c]) * w[t];
}

template <class Weight, class Sum, int kShift, AlphaOut kAlpha>
void BlendColumns(const std::uint16_t* blended, const AxisTaps& h, Pixel* dst) {
    constexpr int kOut = kShift + 8;
    constexpr Sum kHalf = Sum(1) << (kOut - 1);
    const int base = h.src_begin();
    const int count = h.written();
    const Weight* weights = WeightsOf<Weight>(h);
    for (int k = 0; k < count; ++k) {
        const std::uint16_t* __restrict p = blended + std::ptrdiff_t(h.first_source(k) - base) * 4;
        const Weight* __restrict w = weights + h.first_weight(k);
        const int taps = h.taps(k);
        Sum s[4] = {kHalf, kHalf, kHalf, kHalf};
        switch (taps) {
            case 1:
                AddTaps<1>(p, w, s);
                break;
            case 2:
                AddTaps<2>(p, w, s);
                break;
            default:
                for (int t = 0; t < taps; ++t)
                    for (int c = 0; c < 4; ++c)
                        s[c] += Sum(p[4 * t + c]) * w[t];
        }
        if constexpr (kAlpha == AlphaOut::kOpaque) {
            dst[k] = 0xFF000000u | (Pixel(s[2] >> kOut) << 16) | (Pixel(s[1] >> kOut) << 8) |
                     Pixel(s[0] >> kOut);
        } else if constexpr (kAlpha == AlphaOut::kStraight) {
            dst[k] = (Pixel(s[3] >> kOut) << 24) | (Pixel(s[2] >> kOut) << 16) |
                     (Pixel(s[1] >> kOut) << 8) | Pixel(s[0] >> kOut);
        } else {
            // Back to straight colour from the unrounded sums: colour ÷ alpha.
            const std::uint64_t a = std::uint64_t(s[3] - kHalf);
            const Pixel alpha = Pixel(s[3] >> kOut);
            if (alpha == 0 || a == 0) {
                dst[k] = 0;
                continue;
            }
            auto straight = [a](Sum sum) {
                const std::uint64_t c = (std::uint64_t(sum - kHalf) * 255 + a / 2) / a;
                return Pixel(std::min<std::uint64_t>(c, 255));
            };
            dst[k] =
                (alpha << 24) | (straight(s[2]) << 16) | (straight(s[1]) << 8) | straight(s[0]);
        }
    }
}

template <int kShift, bool kPremultiply>
BlendRowsFn BlendRowsFor() {
    if constexpr (kShift == kFineShift)
        return &BlendRows<std::uint32_t, kFineShift, kPremultiply>;
    else
        return &BlendRows<std::uint16_t, kCoarseShift, kPremultiply>;
}

inline BlendRowsFn BlendRowsFor(int shift, bool premultiply) {
    if (shift == kFineShift)
        return premultiply ? BlendRowsFor<kFineShift, true>() : BlendRowsFor<kFineShift, false>();
    return premultiply ? BlendRowsFor<kCoarseShift, true>() : BlendRowsFor<kCoarseShift, false>();
}

template <int kShift, AlphaOut kAlpha>
BlendColumnsFn BlendColumnsFor() {
    if constexpr (kShift == kFineShift)
        return &BlendColumns<std::uint32_t, std::uint64_t, kFineShift, kAlpha>;
    else
        return &BlendColumns<std::uint16_t, std::uint32_t, kCoarseShift, kAlpha>;
}

template <int kShift>
BlendColumnsFn BlendColumnsFor(AlphaOut alpha) {
    switch (alpha) {
        case AlphaOut::kStraight:
            return BlendColumnsFor<kShift, AlphaOut::kStraight>();
        case AlphaOut::kUnpremultiply:
            return BlendColumnsFor<kShift, AlphaOut::kUnpremultiply>();
        case AlphaOut::kOpaque:
            break;
    }
    return BlendColumnsFor<kShift, AlphaOut::kOpaque>();
}

inline BlendColumnsFn BlendColumnsFor(int shift, AlphaOut alpha) {
    return shift == kFineShift ? BlendColumnsFor<kFineShift>(alpha)
                               : BlendColumnsFor<kCoarseShift>(alpha);
}

}  // namespace

}  // namespace gdi::detail
