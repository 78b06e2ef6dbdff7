#include "platform/gdi/stretch_axis.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace gdi::detail {

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

// Walks the destination pixels of one axis and appends each one's taps.
class TapBuilder {
public:
    TapBuilder(const AxisMapping& m, AxisTaps* out)
        : m_(m), out_(out), d_(m.logical * m.out_len), bd_(m.bitmap * d_) {}

    // Edge i of the destination pixels in source bitmap pixels, times d_.
    std::int64_t Edge(std::int64_t i) const {
        return m_.bitmap * (m_.src_pos * m_.out_len + i * m_.src_len);
    }

    // Exact coverage of each source pixel by the footprint clipped to the bitmap, as weights
    // rounded cumulatively so they sum to exactly one and the rounding errors never pile up.
    bool AddArea(std::int64_t i) {
        const std::int64_t a = std::max<std::int64_t>(Edge(i), 0);
        const std::int64_t b = std::min(Edge(i + 1), bd_);
        if (b <= a)
            return false;
        const std::int64_t j0 = FloorDiv(a, d_), j1 = CeilDiv(b, d_);
        const double total = double(b - a);
        const std::int64_t one = std::int64_t(1) << out_->shift;
        std::int64_t covered = 0, previous = 0;
        Begin(j0);
        for (std::int64_t j = j0; j < j1; ++j) {
            covered += std::min(b, (j + 1) * d_) - std::max(a, j * d_);
            const std::int64_t q =
                j + 1 == j1 ? one : std::llround(double(covered) * double(one) / total);
            out_->weights.push_back(std::uint32_t(q - previous));
            previous = q;
        }
        return true;
    }

    // Pixel-centre aligned: the centre of destination pixel i lands at a fractional source
    // position, clamped to the pixels of the source rectangle that the bitmap holds.
    bool AddBilinear(std::int64_t i) {
        const std::int64_t centre = Edge(i) + Edge(i + 1);  // in units of 1 / (2 d_)
        if (centre < 0 || centre >= 2 * bd_)
            return false;
        const std::int64_t first = std::max<std::int64_t>(0, FloorDiv(Edge(0), d_));
        const std::int64_t last = std::min(m_.bitmap, CeilDiv(Edge(m_.out_len), d_)) - 1;
        const std::int64_t u = centre - d_;
        const std::int64_t one = std::int64_t(1) << out_->shift;
        if (u <= first * 2 * d_)
            return Single(first);
        if (u >= last * 2 * d_)
            return Single(last);
        const std::int64_t j = FloorDiv(u, 2 * d_);
        const std::int64_t w1 = std::llround(double(u - j * 2 * d_) * double(one) / double(2 * d_));
        if (w1 == 0)
            return Single(j);
        if (w1 == one)
            return Single(j + 1);
        Begin(j);
        out_->weights.push_back(std::uint32_t(one - w1));
        out_->weights.push_back(std::uint32_t(w1));
        return true;
    }

    bool AddNearest(std::int64_t i) {
        const std::int64_t centre = Edge(i) + Edge(i + 1);
        if (centre < 0 || centre >= 2 * bd_)
            return false;
        return Single(FloorDiv(centre, 2 * d_));
    }

    bool Shrinks() const { return m_.src_len * m_.bitmap >= d_; }
    bool ShrinksSteeply() const { return m_.src_len * m_.bitmap > 127 * d_; }

private:
    void Begin(std::int64_t first_source) {
        out_->start.push_back(std::int32_t(first_source));
        out_->offset.push_back(std::int32_t(out_->weights.size()));
    }
    bool Single(std::int64_t j) {
        Begin(j);
        out_->weights.push_back(std::uint32_t(1) << out_->shift);
        return true;
    }

    const AxisMapping& m_;
    AxisTaps* out_;
    const std::int64_t d_;
    const std::int64_t bd_;
};

}  // namespace

bool BuildAxisTaps(const AxisMapping& mapping, AxisFilter filter, AxisTaps* out) noexcept {
    *out = AxisTaps{};
    TapBuilder builder(mapping, out);
    const bool area = filter == AxisFilter::kSmooth && builder.Shrinks();
    out->shift = area && builder.ShrinksSteeply() ? kFineShift : kCoarseShift;
    try {
        const std::int64_t count = mapping.out_end - mapping.out_begin;
        out->start.reserve(std::size_t(count));
        out->offset.reserve(std::size_t(count) + 1);
        bool started = false;
        for (std::int64_t i = mapping.out_begin; i < mapping.out_end; ++i) {
            const bool written = filter == AxisFilter::kNearest ? builder.AddNearest(i)
                                 : area                         ? builder.AddArea(i)
                                                                : builder.AddBilinear(i);
            if (written && !started) {
                started = true;
                out->first_out = int(i);
            }
            // Footprints move monotonically, so the written pixels form one run.
            if (!written && started)
                break;
            if (written)
                out->end_out = int(i) + 1;
        }
        out->offset.push_back(std::int32_t(out->weights.size()));
        if (out->shift == kCoarseShift)
            out->weights16.assign(out->weights.begin(), out->weights.end());
    } catch (const std::bad_alloc&) {
        *out = AxisTaps{};
        return false;
    }
    return true;
}

}  // namespace gdi::detail
