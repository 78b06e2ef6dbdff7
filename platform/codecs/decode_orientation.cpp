#include "platform/codecs/decode_orientation.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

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

// Where the stored pixel of the upright pixel (x, y) lies; `w` × `h` is the stored size.
struct Source {
    int x, y;
};
Source StoredPixel(int orientation, int x, int y, int w, int h) {
    switch (orientation) {
        case 2:
            return {w - 1 - x, y};
        case 3:
            return {w - 1 - x, h - 1 - y};
        case 4:
            return {x, h - 1 - y};
        case 5:
            return {y, x};
        case 6:
            return {y, h - 1 - x};
        case 7:
            return {w - 1 - y, h - 1 - x};
        case 8:
            return {w - 1 - y, x};
        default:
            return {x, y};
    }
}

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
    if (orientation < 2 || orientation > 8)
        return Picture{std::move(stored), full_width, full_height};
    const int w = stored.width();
    const int h = stored.height();
    auto upright = gdi::Bitmap::Create(swap ? h : w, swap ? w : h);
    if (!upright)
        return upright.error();
    for (int y = 0; y < upright->height(); ++y) {
        gdi::Pixel* out = upright->row(y);
        for (int x = 0; x < upright->width(); ++x) {
            const Source from = StoredPixel(orientation, x, y, w, h);
            out[x] = stored.row(from.y)[from.x];
        }
    }
    return Picture{std::move(upright.value()), full_width, full_height};
}

}  // namespace codecs::decode
