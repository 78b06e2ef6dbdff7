#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/codecs/encode_bands.h"
#include "platform/codecs/encode_formats.h"
#include "platform/codecs/encode_rows.h"

// A PNG of 8-bit RGB rows (RGBA with straight alpha for a picture with transparency), filtered and
// deflated by bands on several cores. Each band is a raw deflate stream primed with the 32 KiB of
// filtered rows before it and ended with a sync flush, so the bands joined make one zlib stream,
// and a decoder sees an ordinary file; the Adler-32 of the whole is combined from the bands' own.
namespace codecs::encode {

namespace {

// Filtered bytes per band: a thousand rows of a small picture, 43 rows of an 8000-wide
// one. Joining bands costs 5 bytes each and a little matching at each start.
constexpr std::size_t kBandBytes = std::size_t(1) << 20;
constexpr std::size_t kWindow = 32 * 1024;  // deflate's reach back, the dictionary size

class Deflater {
public:
    Deflater() = default;
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    ~Deflater() {
        if (live_)
            deflateEnd(&stream_);
    }
    int Start(const PngSettings& settings) {
        // Raw deflate: the zlib header and the checksum are written once, around all bands.
        const int error =
            deflateInit2(&stream_, settings.level, Z_DEFLATED, -15, 8, settings.strategy);
        live_ = error == Z_OK;
        return error;
    }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
    bool live_ = false;
};

struct Band {
    std::vector<std::uint8_t> deflated;
    std::uint32_t adler = 1;  // of the filtered bytes
    std::uint32_t crc = 0;    // of `deflated`
    std::size_t filtered_size = 0;
    std::string error;  // empty when the band is done
};

int Magnitude(const std::uint8_t* row, std::size_t size) {
    int sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += std::abs(int(std::int8_t(row[i])));
    return sum;
}

int Paeth(int left, int up, int up_left) {
    const int estimate = left + up - up_left;
    const int to_left = std::abs(estimate - left), to_up = std::abs(estimate - up),
              to_up_left = std::abs(estimate - up_left);
    return to_left <= to_up && to_left <= to_up_left ? left : to_up <= to_up_left ? up : up_left;
}

// Writes `row` filtered by `type` into out[1..]; `previous` is the row above, zeros for
// the first row. kPixel bytes a pixel; one loop per type, so that each vectorises.
template <std::size_t kPixel>
void ApplyFilter(int type, const std::uint8_t* row, const std::uint8_t* previous, std::size_t size,
                 std::uint8_t* out) {
    out[0] = std::uint8_t(type);
    std::uint8_t* body = out + 1;
    const std::size_t head = std::min(size, kPixel);
    switch (type) {
        case 1:
            std::memcpy(body, row, head);
            for (std::size_t i = kPixel; i < size; ++i)
                body[i] = std::uint8_t(row[i] - row[i - kPixel]);
            break;
        case 2:
            for (std::size_t i = 0; i < size; ++i)
                body[i] = std::uint8_t(row[i] - previous[i]);
            break;
        case 3:
            for (std::size_t i = 0; i < head; ++i)
                body[i] = std::uint8_t(row[i] - previous[i] / 2);
            for (std::size_t i = kPixel; i < size; ++i)
                body[i] = std::uint8_t(row[i] - (row[i - kPixel] + previous[i]) / 2);
            break;
        case 4:
            for (std::size_t i = 0; i < head; ++i)
                body[i] = std::uint8_t(row[i] - previous[i]);
            for (std::size_t i = kPixel; i < size; ++i)
                body[i] = std::uint8_t(row[i] -
                                       Paeth(row[i - kPixel], previous[i], previous[i - kPixel]));
            break;
        default:
            std::memcpy(body, row, size);
            break;
    }
}

// Picks, of the filters allowed, the one whose output has the smallest sum of magnitudes
// (bytes read as signed), the usual estimate of what deflates best; ties go to the
// simpler filter.
template <std::size_t kPixel>
void FilterRow(int allowed, const std::uint8_t* row, const std::uint8_t* previous, std::size_t size,
               std::uint8_t* out, std::uint8_t* trial) {
    int best = -1;
    for (int type = 0; type < 5; ++type) {
        if ((allowed & (kPngNone << type)) == 0)
            continue;
        std::uint8_t* target = best < 0 ? out : trial;
        ApplyFilter<kPixel>(type, row, previous, size, target);
        const int magnitude = Magnitude(target + 1, size);
        if (best < 0 || magnitude < best) {
            best = magnitude;
            if (target != out)
                std::memcpy(out, target, size + 1);
        }
    }
    if (best < 0)
        ApplyFilter<kPixel>(0, row, previous, size, out);
}

struct PngJob {
    gdi::ConstBitmapView pixels;
    PngSettings settings;
    RowBands bands;
    std::vector<Band>* out;
    bool alpha = false;  // RGBA rows

    void operator()(int index) const {
        Band& band = (*out)[std::size_t(index)];
        const std::size_t row_bytes = std::size_t(pixels.width) * (alpha ? 4 : 3);
        const auto to_bytes = alpha ? RowToRgba : RowToRgb;
        const auto filter = alpha ? FilterRow<4> : FilterRow<3>;
        const std::size_t line = row_bytes + 1;
        const int first = bands.first(index), end = bands.end(index);
        // The rows before the band that make up its dictionary are filtered again here,
        // exactly as their own band filters them.
        const int primer = std::max(0, first - int((kWindow + line - 1) / line));
        std::vector<std::uint8_t> filtered(std::size_t(end - primer) * line);
        std::vector<std::uint8_t> row(row_bytes), previous(row_bytes, 0), trial(line);
        if (primer > 0)
            to_bytes(RowOf(pixels, primer - 1), previous.data());
        for (int y = primer; y < end; ++y) {
            to_bytes(RowOf(pixels, y), row.data());
            filter(settings.filters, row.data(), previous.data(), row_bytes,
                   filtered.data() + std::size_t(y - primer) * line, trial.data());
            std::swap(row, previous);
        }
        const std::size_t primed = std::size_t(first - primer) * line;
        const std::size_t dictionary = std::min(primed, kWindow);
        const std::uint8_t* input = filtered.data() + primed;
        band.filtered_size = filtered.size() - primed;
        band.adler = std::uint32_t(adler32(1, input, uInt(band.filtered_size)));

        Deflater deflater;
        int error = deflater.Start(settings);
        z_stream& stream = deflater.stream();
        if (error == Z_OK && dictionary > 0)
            error = deflateSetDictionary(&stream, input - dictionary, uInt(dictionary));
        if (error != Z_OK) {
            band.error = stream.msg != nullptr ? stream.msg : zError(error);
            return;
        }
        const bool last = end == pixels.height;
        band.deflated.resize(deflateBound(&stream, uLong(band.filtered_size)) + 64);
        stream.next_in = const_cast<Bytef*>(input);
        stream.avail_in = uInt(band.filtered_size);
        std::size_t written = 0;
        for (;;) {
            if (written == band.deflated.size())
                band.deflated.resize(band.deflated.size() * 2);
            stream.next_out = band.deflated.data() + written;
            stream.avail_out = uInt(band.deflated.size() - written);
            error = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
            written = band.deflated.size() - stream.avail_out;
            if (error == Z_STREAM_END)
                break;
            // Room left over means the flush is complete (a repeated flush that finds
            // nothing to do answers Z_BUF_ERROR); none left, that more may follow.
            const bool more = stream.avail_out == 0;
            if ((error == Z_OK || error == Z_BUF_ERROR) && (more || !last)) {
                if (more)
                    continue;
                break;
            }
            band.error = stream.msg != nullptr ? stream.msg : zError(error);
            return;
        }
        // The bound is far above what a photo deflates to; keep only what was written.
        band.deflated.resize(written);
        band.deflated.shrink_to_fit();
        band.crc = std::uint32_t(crc32(0, band.deflated.data(), uInt(written)));
    }
};

std::array<std::uint8_t, 4> Be32(std::uint32_t value) {
    return {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
            std::uint8_t(value)};
}

// A chunk whose data is small, gathered and put whole.
bool PutChunk(Sink& out, const char* type, const std::uint8_t* data, std::size_t size) {
    Bytes chunk;
    const std::array<std::uint8_t, 4> length = Be32(std::uint32_t(size));
    chunk.insert(chunk.end(), length.begin(), length.end());
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data, data + size);
    const std::array<std::uint8_t, 4> crc =
        Be32(std::uint32_t(crc32(0, chunk.data() + 4, uInt(size + 4))));
    chunk.insert(chunk.end(), crc.begin(), crc.end());
    return out.Put(chunk);
}

std::array<std::uint8_t, 13> Header(gdi::ConstBitmapView pixels, bool alpha) {
    const auto width = std::uint32_t(pixels.width), height = std::uint32_t(pixels.height);
    return {std::uint8_t(width >> 24),
            std::uint8_t(width >> 16),
            std::uint8_t(width >> 8),
            std::uint8_t(width),
            std::uint8_t(height >> 24),
            std::uint8_t(height >> 16),
            std::uint8_t(height >> 8),
            std::uint8_t(height),
            8,                            // bits per sample
            std::uint8_t(alpha ? 6 : 2),  // RGBA or RGB
            0,                            // deflate
            0,                            // adaptive filtering
            0};                           // not interlaced
}

// The two bytes that open a zlib stream: deflate with a 32 KiB window, and the level's
// class as zlib itself would mark it.
std::array<std::uint8_t, 2> ZlibHeader(int level) {
    const int level_class = level <= 1 ? 0 : level <= 5 ? 1 : level == 6 ? 2 : 3;
    const int head = 0x78 << 8 | level_class << 6;
    return {0x78, std::uint8_t((head + (31 - head % 31) % 31) & 0xFF)};
}

// Puts the bands into the file as each is done, in order, and frees them on the way.
class Assembler {
public:
    Assembler(const PngSettings& settings, std::vector<Band>& bands, Sink& out)
        : bands_(bands), zlib_header_(ZlibHeader(settings.level)), out_(out) {}

    bool Start(gdi::ConstBitmapView pixels, bool alpha) {
        static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // 96 dots per inch, in pixels per metre, for both axes.
        static constexpr std::uint8_t kDensity[] = {0, 0, 0x0E, 0xC4, 0, 0, 0x0E, 0xC4, 1};
        const std::array<std::uint8_t, 13> header = Header(pixels, alpha);
        return Keep(out_.Put(kSignature) && PutChunk(out_, "IHDR", header.data(), header.size()) &&
                    PutChunk(out_, "pHYs", kDensity, sizeof kDensity));
    }

    // One IDAT per band; the first carries the zlib header, the last the checksum.
    void operator()(int index) {
        Band& band = bands_[std::size_t(index)];
        if (!band.error.empty() || refused_)
            return;
        adler_ = std::uint32_t(adler32_combine(adler_, band.adler, z_off_t(band.filtered_size)));
        const bool first = index == 0, last = std::size_t(index) + 1 == bands_.size();
        const std::array<std::uint8_t, 4> trailer = Be32(adler_);
        const std::size_t length = band.deflated.size() + (first ? 2 : 0) + (last ? 4 : 0);
        std::uint32_t crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4));
        const std::array<std::uint8_t, 4> length_bytes = Be32(std::uint32_t(length));
        Bytes head(length_bytes.begin(), length_bytes.end());
        head.insert(head.end(), {'I', 'D', 'A', 'T'});
        if (first) {
            crc = std::uint32_t(crc32(crc, zlib_header_.data(), 2));
            head.insert(head.end(), zlib_header_.begin(), zlib_header_.end());
        }
        crc = std::uint32_t(crc32_combine(crc, band.crc, z_off_t(band.deflated.size())));
        Bytes tail;
        if (last) {
            crc = std::uint32_t(crc32(crc, trailer.data(), 4));
            tail.insert(tail.end(), trailer.begin(), trailer.end());
        }
        const std::array<std::uint8_t, 4> crc_bytes = Be32(crc);
        tail.insert(tail.end(), crc_bytes.begin(), crc_bytes.end());
        Keep(out_.Put(head) && out_.Put(band.deflated) && out_.Put(tail));
        Bytes().swap(band.deflated);
    }

    bool Finish() { return !refused_ && Keep(PutChunk(out_, "IEND", nullptr, 0)); }
    bool refused() const { return refused_; }

private:
    bool Keep(bool put) {
        refused_ = refused_ || !put;
        return put;
    }

    std::vector<Band>& bands_;
    std::array<std::uint8_t, 2> zlib_header_;
    Sink& out_;
    std::uint32_t adler_ = 1;
    bool refused_ = false;
};

core::Error PngFailure(const std::string& why) {
    return core::Fail(core::Failure::LibraryError, "Не удалось записать PNG: " + why);
}

}  // namespace

core::Status PngWith(gdi::ConstBitmapView pixels, const PngSettings& settings, Sink& out) {
    if (settings.level < 0 || settings.level > 9)
        return PngFailure("недопустимая степень сжатия");
    // Opaque pictures stay 24-bit RGB; the cut into bands follows the row's bytes.
    const bool alpha = gdi::HasTransparency(pixels);
    const RowBands layout =
        RowBands::Of(pixels.height, std::size_t(pixels.width) * (alpha ? 4 : 3) + 1, kBandBytes);
    std::vector<Band> bands(std::size_t(layout.count()));
    PngJob job{pixels, settings, layout, &bands, alpha};
    Assembler assembler(settings, bands, out);
    if (!assembler.Start(pixels, alpha))
        return SinkRefused();
    if (!RunBandsInOrder(layout.count(), job, assembler))
        return PngFailure("не хватило памяти");
    for (const Band& band : bands)
        if (!band.error.empty())
            return PngFailure(band.error);
    if (!assembler.Finish())
        return SinkRefused();
    return core::Status::Ok();
}

core::Status Png(gdi::ConstBitmapView pixels, Sink& out) {
    return PngWith(pixels, PngSettings{}, out);
}

}  // namespace codecs::encode
