#include "platform/codecs/encode_quantize.h"

#include <libimagequant.h>

#include <memory>
#include <string>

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
    return core::Fail(std::string("Не удалось подобрать палитру GIF: ") + Explain(error));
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

}  // namespace

core::Result<IndexedPicture> QuantizeTo256(gdi::ConstBitmapView pixels, int speed) {
    LiqAttr attr(liq_attr_create());
    if (!attr)
        return PaletteFailure(LIQ_OUT_OF_MEMORY);
    if (liq_error e = liq_set_speed(attr.get(), speed); e != LIQ_OK)
        return PaletteFailure(e);
    if (liq_error e = liq_set_max_colors(attr.get(), 256); e != LIQ_OK)
        return PaletteFailure(e);
    // The view lives on this frame for as long as the image that reads through it.
    LiqImage image(
        liq_image_create_custom(attr.get(), ReadRow, &pixels, pixels.width, pixels.height, 0.0));
    if (!image)
        return PaletteFailure(LIQ_OUT_OF_MEMORY);
    liq_result* raw_result = nullptr;
    const liq_error quantized = liq_image_quantize(image.get(), attr.get(), &raw_result);
    LiqResult result(raw_result);
    if (quantized != LIQ_OK || !result)
        return PaletteFailure(quantized != LIQ_OK ? quantized : LIQ_OUT_OF_MEMORY);
    if (liq_error e = liq_set_dithering_level(result.get(), 1.0f); e != LIQ_OK)
        return PaletteFailure(e);

    IndexedPicture out;
    out.indices.resize(std::size_t(pixels.width) * std::size_t(pixels.height));
    if (liq_error e = liq_write_remapped_image(result.get(), image.get(), out.indices.data(),
                                               out.indices.size());
        e != LIQ_OK)
        return PaletteFailure(e);
    // The palette is final only after remapping, which refines it.
    const liq_palette* palette = liq_get_palette(result.get());
    if (palette == nullptr || palette->count < 1 || palette->count > 256)
        return PaletteFailure(LIQ_UNSUPPORTED);
    out.colours = int(palette->count);
    for (int i = 0; i < out.colours; ++i)
        out.palette[std::size_t(i)] = {palette->entries[i].r, palette->entries[i].g,
                                       palette->entries[i].b};
    return out;
}

}  // namespace codecs::encode
