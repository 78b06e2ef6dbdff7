#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/gdi/stretch_axis.h"
#include "platform/gdi/stretch_kernels.h"
#include "platform/kernel/worker_pool.h"

namespace gdi {

namespace {

using detail::AxisFilter;
using detail::AxisMapping;
using detail::AxisTaps;

// Coordinates, sizes and logical sizes beyond this are refused, which keeps every exact
// position product of the axis mapping inside 64 bits.
constexpr std::int64_t kMaxCoordinate = std::int64_t(1) << 20;
// Each worker gets at least this many source bytes to blend: for less, waking another thread
// (or in a short process, starting it) costs more than it saves.
constexpr std::int64_t kThreadingBytes = std::int64_t(1) << 20;

bool InRange(std::int64_t v) {
    return v >= -kMaxCoordinate && v <= kMaxCoordinate;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}

// The destination pixel at which logical position v begins, rounding halves up.
std::int64_t ToPixel(std::int64_t v, std::int64_t bitmap, std::int64_t logical) {
    return FloorDiv(2 * v * bitmap + logical, 2 * logical);
}

// One destination axis in pixels: where the rectangle starts, how many pixels it spans and
// which of them lie on the bitmap.
struct DestinationAxis {
    std::int64_t origin = 0;
    std::int64_t length = 0;
    std::int64_t begin = 0;
    std::int64_t end = 0;
};

DestinationAxis MapDestination(std::int64_t pos, std::int64_t len, std::int64_t bitmap,
                               std::int64_t logical) {
    DestinationAxis axis;
    axis.origin = ToPixel(pos, bitmap, logical);
    axis.length = ToPixel(pos + len, bitmap, logical) - axis.origin;
    axis.begin = std::max<std::int64_t>(0, -axis.origin);
    axis.end = std::min(axis.length, bitmap - axis.origin);
    return axis;
}

struct Job {
    ConstBitmapView src;
    BitmapView dst;
    AxisTaps h;
    AxisTaps v;
    std::int64_t dst_x = 0;  // destination pixel of the first written column
    std::int64_t dst_y = 0;  // destination row of the rectangle's first pixel
    int rows_per_band = 1;
    detail::BlendRowsFn blend_rows = nullptr;
    detail::BlendColumnsFn blend_columns = nullptr;
    std::vector<std::vector<std::uint16_t>> scratch;  // one blended row per worker
};

void RunBand(void* context, int band, int worker) {
    Job& job = *static_cast<Job*>(context);
    const int first = band * job.rows_per_band;
    const int last = std::min(job.v.written(), first + job.rows_per_band);
    const int src_x = job.h.src_begin();
    const int bytes = (job.h.src_end() - src_x) * 4;
    const std::ptrdiff_t stride = std::ptrdiff_t(job.src.stride) * 4;
    std::uint16_t* blended = job.scratch[std::size_t(worker)].data();
    for (int k = first; k < last; ++k) {
        const auto* top =
            reinterpret_cast<const std::uint8_t*>(job.src.row(job.v.first_source(k)) + src_x);
        job.blend_rows(top, stride, job.v.weights.data() + job.v.first_weight(k), job.v.taps(k),
                       bytes, blended);
        Pixel* out = job.dst.row(int(job.dst_y + job.v.first_out + k)) + job.dst_x;
        job.blend_columns(blended, job.h, out);
    }
}

// A private copy of the source when it is the destination's own bitmap, so that no pixel
// is read after it was written.
std::optional<Bitmap> CopyOf(ConstBitmapView view) {
    auto copy = Bitmap::Create(view.width, view.height);
    if (!copy)
        return std::nullopt;
    for (int y = 0; y < view.height; ++y)
        std::copy_n(view.row(y), view.width, copy->row(y));
    return std::move(copy).value();
}

bool Stretch(DeviceContext& dst_dc, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
             DeviceContext& src_dc, std::int64_t sx, std::int64_t sy, std::int64_t sw,
             std::int64_t sh) {
    Bitmap& dst_bitmap = *dst_dc.selected();
    const std::int64_t dst_lw = dst_dc.logical_width(), dst_lh = dst_dc.logical_height();
    const std::int64_t src_lw = src_dc.logical_width(), src_lh = src_dc.logical_height();
    for (std::int64_t v :
         {x, y, x + w, y + h, sx, sy, sx + sw, sy + sh, dst_lw, dst_lh, src_lw, src_lh})
        if (!InRange(v))
            return false;

    const DestinationAxis dx = MapDestination(x, w, dst_bitmap.width(), dst_lw);
    const DestinationAxis dy = MapDestination(y, h, dst_bitmap.height(), dst_lh);
    if (dx.begin >= dx.end || dy.begin >= dy.end)
        return true;  // nothing of the rectangle lies on the destination bitmap

    std::optional<Bitmap> own_copy;
    ConstBitmapView src = src_dc.selected()->view();
    if (src_dc.selected() == &dst_bitmap) {
        own_copy = CopyOf(src);
        if (!own_copy)
            return false;
        src = own_copy->view();
    }

    const AxisFilter filter =
        dst_dc.stretch_mode() == HALFTONE ? AxisFilter::kSmooth : AxisFilter::kNearest;
    Job job;
    job.src = src;
    job.dst = dst_bitmap.view();
    const AxisMapping mx{sx, sw, src_lw, src.width, dx.length, dx.begin, dx.end};
    const AxisMapping my{sy, sh, src_lh, src.height, dy.length, dy.begin, dy.end};
    if (!detail::BuildAxisTaps(mx, filter, &job.h) || !detail::BuildAxisTaps(my, filter, &job.v))
        return false;
    if (job.h.written() == 0 || job.v.written() == 0)
        return true;  // the whole source rectangle lies beyond the source bitmap
    job.dst_x = dx.origin + job.h.first_out;
    job.dst_y = dy.origin;
    // A source with alpha is averaged premultiplied, so that the colour of a transparent
    // pixel (often black) never bleeds into the edge of what lies beside it, and written
    // back with straight alpha; nearest pixels are copied as they are.
    const bool premultiply = src.alpha && filter == AxisFilter::kSmooth;
    job.blend_rows = detail::PickBlendRows(job.v.shift, premultiply);
    job.blend_columns =
        detail::PickBlendColumns(job.h.shift, !src.alpha    ? detail::AlphaOut::kOpaque
                                              : premultiply ? detail::AlphaOut::kUnpremultiply
                                                            : detail::AlphaOut::kStraight);
    // The destination has alpha once a source with alpha is drawn into it, and loses it
    // when an opaque source covers it whole.
    const bool covers_all = job.dst_x == 0 && job.dst_y + job.v.first_out == 0 &&
                            job.h.written() == dst_bitmap.width() &&
                            job.v.written() == dst_bitmap.height();
    if (src.alpha || covers_all)
        dst_bitmap.set_alpha(src.alpha);

    const int rows = job.v.written();
    const std::int64_t row_bytes = std::int64_t(job.h.src_end() - job.h.src_begin()) * 4;
    const std::int64_t work = row_bytes * std::int64_t(job.v.weights.size()) +
                              std::int64_t(job.h.weights.size()) * 4 * rows;
    const int workers = int(std::clamp<std::int64_t>(
        work / kThreadingBytes, 1, std::min<std::int64_t>(kernel::WorkerCount(), rows)));
    // A few bands per worker even out rows that cost differently.
    const int bands = std::min(rows, workers * 4);
    job.rows_per_band = (rows + bands - 1) / bands;
    const int band_count = (rows + job.rows_per_band - 1) / job.rows_per_band;
    job.scratch.resize(std::size_t(workers));
    for (auto& row : job.scratch)
        row.resize(std::size_t(row_bytes));
    kernel::RunTasks(band_count, workers, &RunBand, &job);
    return true;
}

}  // namespace

bool StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                int src_width, int src_height, std::uint32_t rop) noexcept {
    if (!dst || !src || !dst->selected() || !src->selected() || rop != SRCCOPY)
        return false;
    if (width < 1 || height < 1 || src_width < 1 || src_height < 1)
        return false;
    if (dst->selected()->width() < 1 || src->selected()->width() < 1)
        return false;  // a moved-from bitmap
    try {
        return Stretch(*dst, x, y, width, height, *src, src_x, src_y, src_width, src_height);
    } catch (const std::bad_alloc&) {
        return false;  // before any destination pixel was written: the tables come first
    }
}

}  // namespace gdi
