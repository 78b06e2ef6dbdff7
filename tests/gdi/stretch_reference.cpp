/*
 * Computes the expected stretch slowly in double precision. AxisWeights works out, for each axis
 * alone, which source pixels feed a destination pixel and with what weight; ReferenceStretch
 * multiplies the two sets and sums the channels. An empty weight list on either axis means the
 * destination pixel is not written.
 */
#include "stretch_reference.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gdi::testing {

namespace {

using Taps = std::vector<std::pair<int, double>>;

// Per destination pixel of one axis: the source pixels and weights, empty when unwritten.
std::vector<Taps> AxisWeights(double pos, double len, double logical, int bitmap, int out) {
    std::vector<Taps> axis(static_cast<std::size_t>(out));
    const double scale = bitmap / logical;
    // True when the source span, in bitmap pixels, is at least as long as the output. At 1:1 on
    // whole pixels the average covers one pixel with weight 1.
    const bool shrink = len * bitmap >= logical * out;
    for (int i = 0; i < out; ++i) {
        Taps& taps = axis[std::size_t(i)];
        if (shrink) {
            const double a = std::max(0.0, (pos * out + i * len) * bitmap / (logical * out));
            const double b =
                std::min<double>(bitmap, (pos * out + (i + 1) * len) * bitmap / (logical * out));
            if (b <= a)
                continue;
            for (int j = int(std::floor(a)); j < b; ++j) {
                const double cover = std::min<double>(b, j + 1) - std::max<double>(a, j);
                // Dividing by the clipped length keeps the weights' sum at 1 at the bitmap's edge.
                // A span [2.5, 5) on 4 pixels becomes [2.5, 4), with weights 1/3 and 2/3.
                if (cover > 0)
                    taps.push_back({j, cover / (b - a)});
            }
            continue;
        }
        const double centre = (pos + (i + 0.5) * len / out) * scale;
        if (centre < 0 || centre >= bitmap)
            continue;
        // Sampling is clamped to the pixels the source rectangle touches, not to the whole bitmap,
        // so neighbours outside the rectangle never blend in.
        const int first = std::max(0, int(std::floor(pos * scale)));
        const int last = std::min(bitmap, int(std::ceil((pos + len) * scale))) - 1;
        const double u = std::clamp(centre - 0.5, double(first), double(last));
        const int j = int(std::floor(u));
        const double f = u - j;
        taps.push_back({j, 1 - f});
        // At the last pixel u is clamped to it, so f is 0 and leaving out the second tap loses no
        // weight.
        if (j < last)
            taps.push_back({j + 1, f});
    }
    return axis;
}

}  // namespace

ReferencePixels ReferenceStretch(ConstBitmapView src, const ReferenceRequest& r) {
    const auto columns = AxisWeights(r.src_x, r.src_width, r.logical_width, src.width, r.out_width);
    const auto rows =
        AxisWeights(r.src_y, r.src_height, r.logical_height, src.height, r.out_height);
    ReferencePixels out(std::size_t(r.out_width) * std::size_t(r.out_height));
    for (int y = 0; y < r.out_height; ++y) {
        for (int x = 0; x < r.out_width; ++x) {
            const Taps& h = columns[std::size_t(x)];
            const Taps& v = rows[std::size_t(y)];
            // The entry stays without a value, which tells the caller that this pixel keeps its
            // old content.
            if (h.empty() || v.empty())
                continue;
            std::array<double, 3> sum{};
            for (const auto& [sy, wy] : v) {
                for (const auto& [sx, wx] : h) {
                    const Pixel p = src.row(sy)[sx];
                    sum[0] += wx * wy * BlueOf(p);
                    sum[1] += wx * wy * GreenOf(p);
                    sum[2] += wx * wy * RedOf(p);
                }
            }
            out[std::size_t(y) * std::size_t(r.out_width) + std::size_t(x)] = sum;
        }
    }
    return out;
}

}  // namespace gdi::testing
