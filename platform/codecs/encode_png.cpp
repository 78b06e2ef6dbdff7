#include <spng.h>

#include <cstdlib>
#include <memory>

#include "platform/codecs/encode_formats.h"
#include "platform/codecs/encode_rows.h"

namespace codecs::encode {

namespace {

struct SpngContextDeleter {
    void operator()(spng_ctx* context) const noexcept { spng_ctx_free(context); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngContextDeleter>;

// libspng hands its output buffer over, allocated with the C allocator.
struct SpngBufferDeleter {
    void operator()(void* buffer) const noexcept { std::free(buffer); }
};
using SpngBuffer = std::unique_ptr<void, SpngBufferDeleter>;

core::Error PngFailure(int error) {
    return core::Fail(std::string("Не удалось записать PNG: ") + spng_strerror(error));
}

int Configure(spng_ctx* context, gdi::ConstBitmapView pixels, const PngSettings& settings) {
    spng_ihdr header{};
    header.width = std::uint32_t(pixels.width);
    header.height = std::uint32_t(pixels.height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_phys density{3780, 3780, 1};  // 96 dots per inch, in pixels per metre
    int error = spng_set_option(context, SPNG_ENCODE_TO_BUFFER, 1);
    if (error == 0)
        error = spng_set_option(context, SPNG_IMG_COMPRESSION_LEVEL, settings.level);
    if (error == 0)
        error = spng_set_option(context, SPNG_IMG_COMPRESSION_STRATEGY, settings.strategy);
    if (error == 0)
        error = spng_set_option(context, SPNG_FILTER_CHOICE, settings.filters);
    if (error == 0)
        error = spng_set_ihdr(context, &header);
    if (error == 0)
        error = spng_set_phys(context, &density);
    return error;
}

static_assert(PngSettings{}.filters == (SPNG_FILTER_CHOICE_SUB | SPNG_FILTER_CHOICE_UP));

}  // namespace

core::Result<Bytes> PngWith(gdi::ConstBitmapView pixels, const PngSettings& settings) {
    SpngContext context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context)
        return PngFailure(SPNG_EMEM);
    int error = Configure(context.get(), pixels, settings);
    if (error == 0)
        error = spng_encode_image(context.get(), nullptr, 0, SPNG_FMT_PNG,
                                  SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    if (error != 0)
        return PngFailure(error);
    const std::size_t row_bytes = std::size_t(pixels.width) * 3;
    Bytes row(row_bytes);
    for (int y = 0; y < pixels.height; ++y) {
        RowToRgb(RowOf(pixels, y), row.data());
        error = spng_encode_row(context.get(), row.data(), row_bytes);
        // The last row answers SPNG_EOI, having finished the file.
        if (error == SPNG_EOI && y == pixels.height - 1)
            error = 0;
        if (error != 0)
            return PngFailure(error);
    }
    std::size_t size = 0;
    SpngBuffer buffer(spng_get_png_buffer(context.get(), &size, &error));
    if (!buffer)
        return PngFailure(error != 0 ? error : SPNG_EMEM);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer.get());
    return Bytes(bytes, bytes + size);
}

core::Result<Bytes> Png(gdi::ConstBitmapView pixels) {
    return PngWith(pixels, PngSettings{});
}

}  // namespace codecs::encode
