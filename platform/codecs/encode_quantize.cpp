#include "platform/codecs/encode_quantize.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/codecs/encode_dither.h"
#include "platform/codecs/quantize_library.h"

namespace codecs::encode {

namespace {

struct LiqAttrDeleter {
    void operator()(liq_attr* attr) const noexcept { liq_attr_destroy(attr); }
};
struct LiqImageDeleter {
    void operator()(liq_image* image) const noexcept { liq_image_destroy(image); }
};
struct LiqResultDeleter {
    void operator()(liq_result* result) const noexcept { liq_result_destroy(result); }
};
using LiqAttr = std::unique_ptr<liq_attr, LiqAttrDeleter>;
using LiqImage = std::unique_ptr<liq_image, LiqImageDeleter>;
using LiqResult = std::unique_ptr<liq_result, LiqResultDeleter>;
struct LiqHistogramDeleter {
    void operator()(liq_histogram* histogram) const noexcept { liq_histogram_destroy(histogram); }
};
using LiqHistogram = std::unique_ptr<liq_histogram, LiqHistogramDeleter>;

// The palette is chosen from about this many pixels, every so many of each row and column:
// at 800 × 600 that quarters the time of choosing it for the same mean error, and the
// remapping, which sees every pixel, dithers whatever the sample missed.
constexpr std::int64_t kSamplePixels = 60'000;

const char* Explain(liq_error error) {
    switch (error) {
        case LIQ_OUT_OF_MEMORY:
            return "не хватило памяти";
        case LIQ_VALUE_OUT_OF_RANGE:
            return "недопустимый параметр";
        case LIQ_QUALITY_TOO_LOW:
            return "палитра получилась слишком неточной";
        case LIQ_ABORTED:
            return "работа прервана";
        default:
            return "внутренняя ошибка библиотеки палитр";
    }
}

core::Error PaletteFailure(liq_error error) {
    return core::Fail(core::Failure::LibraryError,
                      std::string("Не удалось подобрать палитру GIF: ") + Explain(error));
}

// Fills one row for the library, which may ask for rows in any order and from several
// threads: it reads the view and nothing else.
void ReadRow(liq_color out[], int y, int width, void* user) {
    const auto& pixels = *static_cast<const gdi::ConstBitmapView*>(user);
    const gdi::Pixel* row = pixels.row(y);
    for (int x = 0; x < width; ++x) {
        out[x].r = std::uint8_t(gdi::RedOf(row[x]));
        out[x].g = std::uint8_t(gdi::GreenOf(row[x]));
        out[x].b = std::uint8_t(gdi::BlueOf(row[x]));
        out[x].a = 255;
    }
}

// A picture of at most 256 colours gets exactly those, so it comes back unchanged; a
// subsample could miss a colour of a few pixels. Anything else answers nothing, usually
// within its first rows.
std::optional<Palette256> ExactPalette(gdi::ConstBitmapView pixels, int max_colours) {
    constexpr std::uint32_t kSlots = 1024;  // a power of two, well above 256 entries
    constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    std::vector<std::uint32_t> colour(kSlots, kEmpty);
    Palette256 out;
    for (int y = 0; y < pixels.height; ++y) {
        const gdi::Pixel* row = pixels.row(y);
        for (int x = 0; x < pixels.width; ++x) {
            const std::uint32_t rgb = row[x] & 0xFFFFFFu;
            std::uint32_t slot = (rgb * 2654435761u) >> 22;  // the top 10 bits
            while (colour[slot] != rgb && colour[slot] != kEmpty)
                slot = (slot + 1) & (kSlots - 1);
            if (colour[slot] == kEmpty) {
                if (out.colours == max_colours)
                    return std::nullopt;
                colour[slot] = rgb;
                out.palette[std::size_t(out.colours)] = {std::uint8_t(rgb >> 16),
                                                         std::uint8_t(rgb >> 8), std::uint8_t(rgb)};
                ++out.colours;
            }
        }
    }
    return out;
}

// One pixel in every `step` of every `step`-th row, for the palette choice.
std::vector<liq_color> Subsample(gdi::ConstBitmapView pixels, int step) {
    std::vector<liq_color> sample;
    sample.reserve(std::size_t((pixels.width + step - 1) / step) *
                   std::size_t((pixels.height + step - 1) / step));
    for (int y = step / 2; y < pixels.height; y += step) {
        const gdi::Pixel* row = pixels.row(y);
        for (int x = step / 2; x < pixels.width; x += step)
            sample.push_back({std::uint8_t(gdi::RedOf(row[x])), std::uint8_t(gdi::GreenOf(row[x])),
                              std::uint8_t(gdi::BlueOf(row[x])), 255});
    }
    return sample;
}

// Chooses the palette from the whole picture when it is small, else from a subsample.
liq_error ChoosePalette(gdi::ConstBitmapView pixels, liq_attr* attr, liq_image* image,
                        LiqResult* out) {
    const std::int64_t count = std::int64_t(pixels.width) * pixels.height;
    const int step = int(std::ceil(std::sqrt(double(count) / double(kSamplePixels))));
    liq_result* raw = nullptr;
    liq_error e = LIQ_OK;
    if (step <= 1 || std::min(pixels.width, pixels.height) < 2 * step) {
        e = liq_image_quantize(image, attr, &raw);
    } else {
        std::vector<liq_color> sample = Subsample(pixels, step);
        const int width = (pixels.width - step / 2 + step - 1) / step;
        const int height = int(sample.size()) / width;
        // The sample lives on this frame for as long as the image made of it.
        LiqImage small(liq_image_create_rgba(attr, sample.data(), width, height, 0.0));
        LiqHistogram histogram(liq_histogram_create(attr));
        if (!small || !histogram)
            return LIQ_OUT_OF_MEMORY;
        e = liq_histogram_add_image(histogram.get(), attr, small.get());
        if (e == LIQ_OK)
            e = liq_histogram_quantize(histogram.get(), attr, &raw);
    }
    out->reset(raw);
    return e != LIQ_OK ? e : raw == nullptr ? LIQ_OUT_OF_MEMORY : LIQ_OK;
}

}  // namespace

core::Result<Palette256> ChoosePalette256(gdi::ConstBitmapView pixels, int speed, int max_colours) {
    if (std::optional<Palette256> exact = ExactPalette(pixels, max_colours))
        return std::move(*exact);
    if (const core::Status loaded = LoadLibimagequant(); !loaded)
        return core::Fail(loaded.code(), "Не удалось подобрать палитру GIF: " + loaded.reason());
    LiqAttr attr(liq_attr_create());
    if (!attr)
        return PaletteFailure(LIQ_OUT_OF_MEMORY);
    if (liq_error e = liq_set_speed(attr.get(), speed); e != LIQ_OK)
        return PaletteFailure(e);
    if (liq_error e = liq_set_max_colors(attr.get(), max_colours); e != LIQ_OK)
        return PaletteFailure(e);
    // The view lives on this frame for as long as the image that reads through it.
    LiqImage image(
        liq_image_create_custom(attr.get(), ReadRow, &pixels, pixels.width, pixels.height, 0.0));
    if (!image)
        return PaletteFailure(LIQ_OUT_OF_MEMORY);
    LiqResult result;
    if (liq_error e = ChoosePalette(pixels, attr.get(), image.get(), &result); e != LIQ_OK)
        return PaletteFailure(e);
    const liq_palette* palette = liq_get_palette(result.get());
    if (palette == nullptr || palette->count < 1 || palette->count > 256)
        return PaletteFailure(LIQ_UNSUPPORTED);
    Palette256 out;
    out.colours = int(palette->count);
    for (int i = 0; i < out.colours; ++i)
        out.palette[std::size_t(i)] = {palette->entries[i].r, palette->entries[i].g,
                                       palette->entries[i].b};
    if (!RefinePalette(pixels, std::span(out.palette.data(), std::size_t(out.colours))))
        return PaletteFailure(LIQ_OUT_OF_MEMORY);
    return out;
}

}  // namespace codecs::encode
