#include "platform/codecs/decode_orientation.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/kernel/huge_pages.h"
#include "platform/kernel/release_pages.h"
#include "platform/kernel/worker_pool.h"

namespace codecs::decode {

namespace {

struct ExifDataUnref {
    void operator()(ExifData* data) const noexcept { exif_data_unref(data); }
};
using ExifDataOwner = std::unique_ptr<ExifData, ExifDataUnref>;

constexpr std::array<std::uint8_t, 6> kExifPrefix = {'E', 'x', 'i', 'f', 0, 0};

bool HasPrefix(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kExifPrefix.size() &&
           std::equal(kExifPrefix.begin(), kExifPrefix.end(), bytes.begin());
}

void MirrorRows(gdi::Bitmap& pixels) noexcept {
    for (int y = 0; y < pixels.height(); ++y)
        std::reverse(pixels.row(y), pixels.row(y) + pixels.width());
}

void MirrorColumns(gdi::Bitmap& pixels) noexcept {
    for (int top = 0, bottom = pixels.height() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels.row(top), pixels.row(top) + pixels.width(), pixels.row(bottom));
}

// Gives the whole pages inside [begin, end) back to the system: the stored pixels there
// are never read again, and the memory counts for the upright picture that grows beside.
void Release(const gdi::Pixel* begin, const gdi::Pixel* end) noexcept {
    kernel::ReleasePages(const_cast<gdi::Pixel*>(begin),
                         std::size_t(end - begin) * sizeof(gdi::Pixel));
}

// A quarter turn (orientations 5 to 8): the upright pixel (x, y) is the stored one in
// column `y` (counted from the right when `from_right`) of row `x` (from the bottom when
// `from_bottom`).
class QuarterTurn {
public:
    QuarterTurn(const gdi::Bitmap& stored, gdi::Bitmap& upright, bool from_right, bool from_bottom)
        : stored_(stored),
          upright_(upright),
          stride_(stored.view().stride),
          stored_width_(stored.width()),
          stored_height_(stored.height()),
          from_right_(from_right),
          from_bottom_(from_bottom) {}

    // Fills the upright picture band by band, giving back the stored pixels each band has
    // used up, so that the two together stay near the size of one: along the longer side
    // of the stored picture, whose rows (or columns) then span whole pages. Each band's
    // copy is spread over the workers, in strips of upright rows.
    void Run() noexcept {
        const int w = stored_width_, h = stored_height_;
        if (w >= h) {
            for (int y0 = 0; y0 < w; y0 += kBand) {
                const int y1 = std::min(w, y0 + kBand);
                CopyOnWorkers(0, h, y0, y1);
                const int done_from = from_right_ ? w - y1 : 0, done_to = from_right_ ? w : y1;
                for (int r = 0; r < h; ++r)
                    Release(stored_.row(r) + done_from, stored_.row(r) + done_to);
            }
        } else {
            for (int x0 = 0; x0 < h; x0 += kBand) {
                const int x1 = std::min(h, x0 + kBand);
                CopyOnWorkers(x0, x1, 0, w);
                const int first = from_bottom_ ? h - x1 : x0, last = from_bottom_ ? h - x0 : x1;
                Release(stored_.row(first), stored_.row(last - 1) + w);
            }
        }
    }

private:
    static constexpr int kBand = 1024;  // 4 KB of a stored row: a page
    static constexpr int kTile = 64;

    int Column(int y) const { return from_right_ ? stored_width_ - 1 - y : y; }

    // The upright pixels [x0, x1) × [y0, y1), a strip of kTile rows a task.
    void CopyOnWorkers(int x0, int x1, int y0, int y1) noexcept {
        auto strip = [&](int task, int) {
            const int ty = y0 + task * kTile;
            Copy(x0, x1, ty, std::min(y1, ty + kTile));
        };
        kernel::RunTasks((y1 - y0 + kTile - 1) / kTile, kernel::WorkerCount(), strip);
    }

    // The upright pixels [x0, x1) × [y0, y1), in tiles that stay in the cache.
    void Copy(int x0, int x1, int y0, int y1) const noexcept {
        for (int tx = x0; tx < x1; tx += kTile)
            for (int y = y0; y < y1; ++y) {
                gdi::Pixel* out = upright_.row(y);
                const gdi::Pixel* in = stored_.row(0) + Column(y);
                const int last = std::min(x1, tx + kTile);
                if (from_bottom_)
                    for (int x = tx; x < last; ++x)
                        out[x] = in[std::ptrdiff_t(stored_height_ - 1 - x) * stride_];
                else
                    for (int x = tx; x < last; ++x)
                        out[x] = in[std::ptrdiff_t(x) * stride_];
            }
    }

    const gdi::Bitmap& stored_;
    gdi::Bitmap& upright_;
    std::ptrdiff_t stride_;
    int stored_width_, stored_height_;
    bool from_right_, from_bottom_;
};

}  // namespace

int ExifOrientation(std::span<const std::uint8_t> exif) {
    if (exif.empty())
        return 1;
    // libexif looks for the prefix (or JPEG markers) and finds nothing in a bare block.
    std::vector<std::uint8_t> prefixed;
    if (!HasPrefix(exif)) {
        prefixed.reserve(kExifPrefix.size() + exif.size());
        prefixed.assign(kExifPrefix.begin(), kExifPrefix.end());
        prefixed.insert(prefixed.end(), exif.begin(), exif.end());
        exif = prefixed;
    }
    ExifDataOwner data(exif_data_new_from_data(exif.data(), unsigned(exif.size())));
    if (!data)
        return 1;
    ExifEntry* entry = exif_data_get_entry(data.get(), EXIF_TAG_ORIENTATION);
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || !entry->data ||
        entry->size < 2)
        return 1;
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
    return value >= 1 && value <= 8 ? value : 1;
}

core::Result<Picture> MakeUpright(gdi::Bitmap stored, int orientation, int stored_width,
                                  int stored_height) {
    const bool swap = SwapsSides(orientation);
    const int full_width = swap ? stored_height : stored_width;
    const int full_height = swap ? stored_width : stored_height;
    switch (orientation) {
        case 2:
            MirrorRows(stored);
            break;
        case 3:
            MirrorRows(stored);
            MirrorColumns(stored);
            break;
        case 4:
            MirrorColumns(stored);
            break;
        case 5:
        case 6:
        case 7:
        case 8: {
            auto upright = gdi::Bitmap::Create(stored.height(), stored.width());
            if (!upright)
                return upright.error();
            upright->set_alpha(stored.has_alpha());
            // A stored picture taller than wide fills the upright one in bands of columns,
            // a page of every row at a time: a huge page would bring in 512 rows at once,
            // and the two pictures would be in memory whole.
            if (stored.width() < stored.height())
                kernel::KeepSmallPages(upright->row(0), std::size_t(upright->width()) *
                                                            std::size_t(upright->height()) *
                                                            sizeof(gdi::Pixel));
            QuarterTurn(stored, upright.value(), orientation == 7 || orientation == 8,
                        orientation == 6 || orientation == 7)
                .Run();
            return Picture{std::move(upright.value()), full_width, full_height};
        }
        default:
            break;
    }
    return Picture{std::move(stored), full_width, full_height};
}

}  // namespace codecs::decode
