// Each encoder fed random sizes and pixels; what it writes must decode to the same size,
// and the lossless formats to the same pixels.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_target.h"
#include "fuzz/one_worker.h"
#include "platform/codecs/codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Five bytes choose the size and format, so an input of exactly five is taken and leaves no
    // noise.
    if (size < 5)
        return 0;
    // The remainder keeps sizes small and never 0: bytes 1 and 2 make 258, which gives a width of
    // 2.
    const int width = 1 + ((data[0] << 8 | data[1]) % 257);
    const int height = 1 + ((data[2] << 8 | data[3]) % 129);
    const auto format = static_cast<codecs::Format>(data[4] % 5);
    const std::span<const std::uint8_t> noise(data + 5, size - 5);

    auto bitmap = gdi::Bitmap::Create(width, height);
    if (!bitmap.ok())
        std::abort();
    std::size_t at = 0;
    for (int y = 0; y < height; ++y) {
        gdi::Pixel* row = bitmap->row(y);
        for (int x = 0; x < width; ++x) {
            // Without noise the remainder below would divide by zero, so a pattern made from the
            // coordinates stands in.
            if (noise.empty()) {
                row[x] = gdi::Rgb(x, y, x ^ y);
                continue;
            }
            // Short noise is repeated: from two bytes a and b the first pixel takes a, b, a and
            // the next b, a, b.
            const auto byte = [&] { return noise[at++ % noise.size()]; };
            // Separate declarations fix the reading order, which function arguments would not.
            const int r = byte(), g = byte(), b = byte();
            row[x] = gdi::Rgb(r, g, b);
        }
    }
    auto encoded = codecs::EncodeToMemory(format, bitmap->view());
    if (!encoded.ok())
        std::abort();
    auto decoded = codecs::DecodeMemory(encoded.value(), {});
    if (!decoded.ok() || decoded->width != width || decoded->height != height)
        std::abort();
    const bool lossless = format == codecs::Format::Bmp || format == codecs::Format::Png ||
                          format == codecs::Format::Tiff;
    // The other formats are held to the size check alone.
    if (lossless) {
        for (int y = 0; y < height; ++y)
            if (!std::equal(bitmap->row(y), bitmap->row(y) + width, decoded->pixels.row(y)))
                std::abort();
    }
    return 0;
}
