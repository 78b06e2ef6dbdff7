/*
 * Splits a sequential JPEG into horizontal bands at its restart markers and rebuilds each as a
 * complete JPEG. This works because a restart resets the entropy decoder's state, so the data
 * after it needs nothing from before. PlanBands accepts only layouts where such cuts fall on row
 * starts, and BandStream relies on those checks, so it must be given a band from a plan made for
 * the same layout.
 */
#include "platform/codecs/jpeg_bands.h"

#include <algorithm>
#include <numeric>

namespace codecs::jpeg {

namespace {

struct Grid {
    int mcus_per_row = 0;
    int mcu_rows = 0;
    int mcu_height = 0;
};

// Both counts round up, since partial MCUs at the right and bottom edges are coded whole: a width
// of 100 with 16-pixel MCUs gives 7 per row.
Grid GridOf(const Layout& layout) {
    const int mcu_width = 8 * layout.MaxH();
    const int mcu_height = 8 * layout.MaxV();
    return {(layout.width + mcu_width - 1) / mcu_width,
            (layout.height + mcu_height - 1) / mcu_height, mcu_height};
}

// The last interval may be short, hence the rounding up. Needs a scan and a positive restart
// interval, which PlanBands checks before calling.
std::int64_t Intervals(const Layout& layout, const Grid& grid) {
    const std::int64_t mcus = std::int64_t(grid.mcus_per_row) * grid.mcu_rows;
    const int interval = layout.scans[0].restart_interval;
    return (mcus + interval - 1) / interval;
}

}  // namespace

std::optional<BandPlan> PlanBands(const Layout& layout, int wanted, bool with_context) {
    if ((layout.frame_marker != 0xC0 && layout.frame_marker != 0xC1) || layout.precision != 8 ||
        layout.scans.size() != 1 || !layout.has_end || layout.width < 1 || layout.height < 1)
        return std::nullopt;
    const Scan& scan = layout.scans[0];
    if (scan.restart_interval <= 0 || !scan.restart_numbers_ok ||
        scan.components.size() != layout.components.size())
        return std::nullopt;
    // A grey file's one scan is not interleaved: its MCU is one block whatever its
    // sampling factors say, which the grid below assumes only for 1 × 1.
    if (layout.components.size() == 1 &&
        (layout.components[0].h != 1 || layout.components[0].v != 1))
        return std::nullopt;
    const Grid grid = GridOf(layout);
    // Markers stand only between intervals, so there is one fewer than intervals. Any other count
    // would make BandStream pair markers with the wrong rows.
    if (std::int64_t(scan.restarts.size()) != Intervals(layout, grid) - 1)
        return std::nullopt;

    // MCU rows at which a restart interval begins come every `step` rows.
    const int interval = scan.restart_interval;
    // With an interval of 6 and 4 MCUs per row, the gcd is 2 and the step 3: row 3 starts at MCU
    // 12, where the third interval begins.
    const int step = interval / std::gcd(interval, grid.mcus_per_row);
    const int steps = (grid.mcu_rows + step - 1) / step;
    const int count = std::min(wanted, steps);
    // A single band would gain nothing over decoding the file whole.
    if (count < 2)
        return std::nullopt;
    BandPlan plan;
    plan.mcu_height = grid.mcu_height;
    for (int k = 0; k < count; ++k) {
        // Multiplying before dividing spreads the steps evenly. For 10 rows, step 3 and 3 bands
        // there are 4 steps, giving rows 0–3, 3–6 and 6–10, the last clipped from 12.
        const int first = std::min(grid.mcu_rows, steps * k / count * step);
        const int end = std::min(grid.mcu_rows, steps * (k + 1) / count * step);
        Band band;
        band.first_row = first;
        band.rows = end - first;
        const int context = with_context ? step : 0;
        // Context is a whole step, so the widened stream still starts on an interval. Its first
        // decoded row is `stream_first_row`, not `first_row`.
        band.stream_first_row = std::max(0, first - context);
        band.stream_rows = std::min(grid.mcu_rows, end + context) - band.stream_first_row;
        plan.bands.push_back(band);
    }
    return plan;
}

std::vector<std::uint8_t> BandStream(std::span<const std::uint8_t> bytes, const Layout& layout,
                                     const BandPlan& plan, const Band& band) {
    const Scan& scan = layout.scans[0];
    const Grid grid = GridOf(layout);
    const int interval = scan.restart_interval;
    const std::int64_t first_mcu = std::int64_t(band.stream_first_row) * grid.mcus_per_row;
    const std::int64_t end_mcu =
        std::int64_t(band.stream_first_row + band.stream_rows) * grid.mcus_per_row;
    // Exact, because the stream's first row is a multiple of the step.
    const auto first = std::size_t(first_mcu / interval);
    const auto last = std::size_t(
        std::min<std::int64_t>((end_mcu + interval - 1) / interval, Intervals(layout, grid)));
    // Interval i runs from after the restart marker before it to the one after it.
    auto begin_of = [&](std::size_t i) {
        // The 2 skips the marker itself, which is written anew below.
        return i == 0 ? scan.data_begin : scan.restarts[i - 1] + 2;
    };
    auto end_of = [&](std::size_t i) {
        return i < scan.restarts.size() ? scan.restarts[i] : scan.end;
    };

    std::vector<std::uint8_t> out;
    out.reserve(scan.data_begin + (end_of(last - 1) - begin_of(first)) + 2);
    // Everything up to the scan data is copied, so tables and the restart interval stay valid for
    // the band.
    out.insert(out.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(scan.data_begin));
    // The picture's last band may end inside an MCU row: at height 150 with 16-pixel MCUs, a
    // stream from row 3 to 10 holds 102 lines, not 112.
    const int height = std::min(layout.height - band.stream_first_row * plan.mcu_height,
                                band.stream_rows * plan.mcu_height);
    // The frame header's height, high byte first, follows the marker, the length and the
    // precision.
    out[layout.frame_begin + 5] = std::uint8_t(height >> 8);
    out[layout.frame_begin + 6] = std::uint8_t(height);
    for (std::size_t i = first; i < last; ++i) {
        if (i > first) {
            out.push_back(0xFF);
            // Restart numbers cycle through 0 to 7 and must begin at 0 in each stream, whatever
            // they were in the source.
            out.push_back(std::uint8_t(0xD0 + (i - first - 1) % 8));
        }
        out.insert(out.end(), bytes.begin() + std::ptrdiff_t(begin_of(i)),
                   bytes.begin() + std::ptrdiff_t(end_of(i)));
    }
    // The end-of-image marker closes the stream.
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

}  // namespace codecs::jpeg
