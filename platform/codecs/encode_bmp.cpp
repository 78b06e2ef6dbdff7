/*
 * Writes a picture as an uncompressed 24-bit BMP, one row at a time through a single reused
 * buffer. The total size is checked before anything reaches the sink, so a picture too large for
 * the format fails with nothing written. After that come the 54 header bytes and then the rows,
 * and the first refusal by the sink ends the work.
 */
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/codecs/encode_formats.h"
#include "platform/codecs/encode_rows.h"

namespace codecs::encode {

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
// 96 / 0.0254 is 3779.5, rounded up.
constexpr std::int32_t kPixelsPerMetre = 3780;  // 96 dots per inch

// Low byte first whatever the machine's own byte order: 0x1234 is stored as 34 12.
void Put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = std::uint8_t(value);
    at[1] = std::uint8_t(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = std::uint8_t(value >> (8 * i));
}

void PutHeaders(std::uint8_t* out, int width, int height, std::uint32_t image_bytes) {
    const std::uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes;
    out[0] = 'B';
    out[1] = 'M';
    // The sum cannot wrap, because Bmp has already kept image_bytes at least 54 below the 32-bit
    // maximum.
    Put32(out + 2, offset + image_bytes);
    Put32(out + 6, 0);
    Put32(out + 10, offset);
    std::uint8_t* info = out + kFileHeaderBytes;
    Put32(info + 0, kInfoHeaderBytes);
    Put32(info + 4, std::uint32_t(width));
    Put32(info + 8, std::uint32_t(height));  // positive: rows stored bottom-up
    Put16(info + 12, 1);                     // planes
    Put16(info + 14, 24);                    // bits per pixel
    Put32(info + 16, 0);                     // BI_RGB, no compression
    Put32(info + 20, image_bytes);
    Put32(info + 24, std::uint32_t(kPixelsPerMetre));
    Put32(info + 28, std::uint32_t(kPixelsPerMetre));
    Put32(info + 32, 0);  // colours used
    Put32(info + 36, 0);  // important colours
}

}  // namespace

core::Status Bmp(gdi::ConstBitmapView pixels, Sink& out) {
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 + 3 = 18, masked down to 16,
    // so one byte of padding. Widening before the multiplication keeps the product from
    // overflowing int.
    const std::uint64_t row_bytes = (std::uint64_t(pixels.width) * 3 + 3) & ~std::uint64_t(3);
    const std::uint64_t image_bytes = row_bytes * std::uint64_t(pixels.height);
    // Every size field of the format is 32 bits wide.
    if (image_bytes >
        std::numeric_limits<std::uint32_t>::max() - kFileHeaderBytes - kInfoHeaderBytes)
        return core::Fail(core::Failure::TooLarge, "Рисунок слишком велик для файла BMP");
    std::uint8_t headers[kFileHeaderBytes + kInfoHeaderBytes] = {};
    PutHeaders(headers, pixels.width, pixels.height, std::uint32_t(image_bytes));
    if (!out.Put(headers))
        return SinkRefused();
    // Row by row, bottom-up; the padding stays zero. BMP has no alpha: a picture with
    // transparency is written over white.
    const bool over_white = gdi::HasTransparency(pixels);
    std::vector<gdi::Pixel> flat(over_white ? std::size_t(pixels.width) : 0);
    Bytes row(row_bytes, 0);
    // This order must match the positive height in the header; counting upwards would turn the
    // picture upside down.
    for (int y = pixels.height - 1; y >= 0; --y) {
        if (over_white) {
            RowOverWhite(RowOf(pixels, y), flat.data());
            RowToBgr(flat, row.data());
        } else {
            RowToBgr(RowOf(pixels, y), row.data());
        }
        if (!out.Put(row))
            return SinkRefused();
    }
    return core::Status::Ok();
}

}  // namespace codecs::encode
