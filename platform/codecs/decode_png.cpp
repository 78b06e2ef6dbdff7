#include <spng.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/limits.h"
#include "platform/codecs/decode_colour.h"
#include "platform/codecs/decode_formats.h"
#include "platform/codecs/decode_orientation.h"
#include "platform/codecs/decode_support.h"
#include "platform/codecs/png_library.h"

namespace codecs::decode {

namespace {

struct SpngFree {
    void operator()(spng_ctx* context) const noexcept { spng_ctx_free(context); }
};
using SpngOwner = std::unique_ptr<spng_ctx, SpngFree>;

// No single text, profile or EXIF chunk is allowed past this, nor all kept ones together
// past four times as much.
constexpr std::size_t kMaxChunkBytes = 16u << 20;

// Adam7: the first column and the column step of each of the seven passes.
constexpr int kPassFirstColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Feeds libspng the file without its text chunks (tEXt, zTXt, iTXt): they are not the
// picture, yet libspng keeps each one, and refuses a file past its chunk count or one
// whose compressed text inflates past the chunk limit. Every other chunk passes whole,
// with its CRC.
class WithoutText {
public:
    explicit WithoutText(Bytes bytes) : bytes_(bytes) {}

    static int Read(spng_ctx*, void* user, void* out, std::size_t length) {
        return static_cast<WithoutText*>(user)->Fill(static_cast<std::uint8_t*>(out), length);
    }

    // True when the file holds a text chunk at all. The stream costs some 5 % of the
    // decoding time over handing libspng the bytes, so a file without text is handed over.
    bool NeedsFiltering() const {
        for (std::size_t at = kSignatureBytes; bytes_.size() >= at + kChunkOverhead;) {
            if (IsText(&bytes_[at + 4]))
                return true;
            at += kChunkOverhead + std::size_t(BigEndian32(&bytes_[at]));
        }
        return false;
    }

private:
    static constexpr std::size_t kSignatureBytes = 8;
    static constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC

    static bool IsText(const std::uint8_t* type) {
        const auto is = [type](const char* name) { return std::memcmp(type, name, 4) == 0; };
        return is("tEXt") || is("zTXt") || is("iTXt");
    }

    // Past text chunks that lie whole in the file, when `at_` is at a chunk's start.
    void SkipText() {
        while (bytes_.size() - at_ >= kChunkOverhead) {
            const std::size_t length = BigEndian32(&bytes_[at_]);
            if (!IsText(&bytes_[at_ + 4]) || length > bytes_.size() - at_ - kChunkOverhead)
                return;
            at_ += kChunkOverhead + length;
        }
    }

    int Fill(std::uint8_t* out, std::size_t length) {
        while (length > 0) {
            if (chunk_left_ == 0) {
                if (at_ == 0) {
                    chunk_left_ = kSignatureBytes;
                } else {
                    SkipText();
                    if (bytes_.size() - at_ < 8)
                        return SPNG_IO_EOF;
                    chunk_left_ = kChunkOverhead + std::size_t(BigEndian32(&bytes_[at_]));
                }
            }
            const std::size_t count = std::min({length, chunk_left_, bytes_.size() - at_});
            if (count == 0)
                return SPNG_IO_EOF;
            std::memcpy(out, &bytes_[at_], count);
            out += count;
            at_ += count;
            length -= count;
            chunk_left_ -= count;
        }
        return 0;
    }

    Bytes bytes_;
    std::size_t at_ = 0;
    std::size_t chunk_left_ = 0;  // bytes of the current chunk (or signature) not yet given
};

// libspng refuses a side past its limit without saying the size; the header has it
// at a fixed place, as IHDR is always the first chunk.
core::Error TooLarge(Bytes bytes) {
    if (bytes.size() < 24)
        return Corrupt();
    return decode::TooLarge(BigEndian32(&bytes[16]), BigEndian32(&bytes[20]));
}

int OrientationOf(spng_ctx* context) {
    spng_exif exif{};
    if (spng_get_exif(context, &exif) != 0 || !exif.data)
        return 1;
    return ExifOrientation({reinterpret_cast<const std::uint8_t*>(exif.data), exif.length});
}

SrgbConverter ConverterFor(spng_ctx* context) {
    spng_iccp iccp{};
    if (spng_get_iccp(context, &iccp) != 0 || !iccp.profile)
        return {};
    return SrgbConverter::FromIcc(
        {reinterpret_cast<const std::uint8_t*>(iccp.profile), iccp.profile_len}, PixelLayout::Rgba);
}

// 8-bit RGB without a transparent colour: libspng then hands its rows over as stored,
// without widening each pixel to four bytes, and no pixel needs compositing.
bool IsOpaqueRgb8(spng_ctx* context, const spng_ihdr& header) {
    spng_trns trns{};
    return header.color_type == SPNG_COLOR_TYPE_TRUECOLOR && header.bit_depth == 8 &&
           spng_get_trns(context, &trns) == SPNG_ECHUNKAVAIL;
}

// Runs libspng's progressive decoding in `format`, handing each decoded row (for an
// interlaced file, one pass's pixels at their final columns) to `place` with its row
// number and pass (6, every column, for a plain file). Answers libspng's last status.
template <class Place>
int ForEachRow(spng_ctx* context, const spng_ihdr& header, spng_format format, int flags,
               std::size_t bytes_per_pixel, Place place) {
    std::vector<std::uint8_t> row(std::size_t(header.width) * bytes_per_pixel);
    int error = spng_decode_image(context, nullptr, 0, format, flags | SPNG_DECODE_PROGRESSIVE);
    while (error == 0) {
        spng_row_info info{};
        error = spng_get_row_info(context, &info);
        if (error != 0)
            break;
        error = spng_decode_row(context, row.data(), row.size());
        if (error != 0 && error != SPNG_EOI)
            break;
        place(row, int(info.row_num), header.interlace_method ? int(info.pass) : 6);
    }
    return error;
}

int DecodeOpaqueRgbRows(spng_ctx* context, const spng_ihdr& header, gdi::Bitmap& pixels) {
    const int width = int(header.width);
    return ForEachRow(context, header, SPNG_FMT_RGB8, 0, 3,
                      [&](const std::vector<std::uint8_t>& row, int y, int pass) {
                          gdi::Pixel* out = pixels.row(y);
                          if (pass == 6) {  // every column: the loop the compiler unrolls
                              const std::uint8_t* p = row.data();
                              for (int x = 0; x < width; ++x, p += 3)
                                  out[x] = gdi::Rgb(p[0], p[1], p[2]);
                              return;
                          }
                          for (int x = kPassFirstColumn[pass]; x < width;
                               x += kPassColumnStep[pass]) {
                              const std::uint8_t* p = &row[std::size_t(x) * 3];
                              out[x] = gdi::Rgb(p[0], p[1], p[2]);
                          }
                      });
}

// Decodes row by row straight into the bitmap; the pixels that are less than opaque are
// kept with straight alpha or composited, as `options` asks.
int DecodeRows(spng_ctx* context, const spng_ihdr& header, gdi::Bitmap& pixels,
               const DecodeOptions& options, const SrgbConverter& converter) {
    if (!converter && IsOpaqueRgb8(context, header))
        return DecodeOpaqueRgbRows(context, header, pixels);
    const int width = int(header.width);
    const bool keep = options.keep_alpha;
    const gdi::Pixel background = options.background;
    return ForEachRow(context, header, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS, 4,
                      [&](std::vector<std::uint8_t>& row, int y, int pass) {
                          // Colour before compositing, so that the background stays the asked
                          // colour.
                          converter.Convert(row.data(), std::ptrdiff_t(row.size()), width, 1);
                          gdi::Pixel* out = pixels.row(y);
                          for (int x = kPassFirstColumn[pass]; x < width;
                               x += kPassColumnStep[pass]) {
                              const std::uint8_t* p = &row[std::size_t(x) * 4];
                              out[x] = p[3] == 255 ? gdi::Rgb(p[0], p[1], p[2])
                                       : keep      ? gdi::Argb(p[3], p[0], p[1], p[2])
                                                   : Over(p[0], p[1], p[2], p[3], background);
                          }
                      });
}

}  // namespace

core::Result<Picture> Png(Bytes bytes, const DecodeOptions& options) {
    if (const core::Status loaded = LoadLibspng(); !loaded)
        return core::Fail(loaded.code(), "PNG не прочитать: " + loaded.reason());
    // Every chunk's CRC is checked, and it covers the compressed data too, so the
    // stream's own checksum (a few per cent of the decoding time) adds nothing.
    SpngOwner context(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32));
    if (!context)
        return core::Fail(core::Failure::OutOfMemory, "Не хватает памяти, чтобы прочитать PNG");
    spng_ctx* c = context.get();
    WithoutText stream(bytes);
    if (spng_set_image_limits(c, core::limits::kMaxSide, core::limits::kMaxSide) != 0 ||
        spng_set_chunk_limits(c, kMaxChunkBytes, 4 * kMaxChunkBytes) != 0 ||
        spng_set_crc_action(c, SPNG_CRC_ERROR, SPNG_CRC_ERROR) != 0 ||
        (stream.NeedsFiltering() ? spng_set_png_stream(c, WithoutText::Read, &stream)
                                 : spng_set_png_buffer(c, bytes.data(), bytes.size())) != 0)
        return Corrupt();

    spng_ihdr header{};
    if (const int error = spng_get_ihdr(c, &header); error != 0)
        return error == SPNG_EUSER_WIDTH || error == SPNG_EUSER_HEIGHT
                   ? TooLarge(bytes)
                   : Corrupt(spng_strerror(error));
    if (auto size = CheckSize(header.width, header.height); !size)
        return size.error();
    auto pixels = gdi::Bitmap::Create(int(header.width), int(header.height));
    if (!pixels)
        return pixels.error();
    const SrgbConverter converter = ConverterFor(c);
    if (const int error = DecodeRows(c, header, pixels.value(), options, converter);
        error != SPNG_EOI)
        return Corrupt(spng_strerror(error));
    if (options.keep_alpha)
        FinishAlpha(pixels.value(), options);
    const int orientation = OrientationOf(c);
    return MakeUpright(std::move(pixels.value()), orientation, int(header.width),
                       int(header.height));
}

}  // namespace codecs::decode
