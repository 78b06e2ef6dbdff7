#include <cstdio>  // jpeglib.h needs FILE declared first

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/codecs/encode_bands.h"
#include "platform/codecs/encode_formats.h"
#include "platform/codecs/encode_rows.h"
#include "platform/codecs/jpeg_markers.h"

// A baseline JPEG written by libjpeg row by row, its output handed to the sink whenever
// the destination buffer fills, with the settings TurboJPEG's one-call compressor uses
// (quality 75, 4:2:0, the fast integer transform).
//
// A picture of more than one band is written by bands of MCU rows on several cores: each
// band is a file of its own from its own compressor, with a restart marker after every
// MCU row. The standard Huffman tables and the DC predictions' reset at every marker make
// a band's entropy-coded data exactly what one compressor would write for those rows, so
// the bands' data joined behind the first band's header, a marker between each, is one
// baseline file with restart markers, and its coefficients are those of the serial file.
namespace codecs::encode {

namespace {

constexpr int kQuality = 75;
constexpr std::size_t kBufferBytes = 64 * 1024;
// 4:2:0 makes an MCU 16 rows high. Bands are whole multiples of eight MCU rows, so the
// restart markers libjpeg numbers within each band (D0, D1, ... from D0) are already the
// numbers they have in the joined file.
constexpr int kMcuRows = 16;
constexpr int kBandUnitRows = 8 * kMcuRows;

// Everything libjpeg's steps touch. Trivial types only: a libjpeg error longjmps out of
// the steps, past anything that would need a destructor.
struct Compression {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;  // its address leads back here through `info.err`
    jpeg_destination_mgr destination;
    std::jmp_buf jump;
    Sink* sink;
    bool refused;        // the sink took no more bytes
    bool out_of_memory;  // the sink ran out of memory
    char text[JMSG_LENGTH_MAX];
    JOCTET buffer[kBufferBytes];
};

Compression& Of(j_compress_ptr info) {
    return *reinterpret_cast<Compression*>(info);
}

[[noreturn]] void OnError(j_common_ptr info) {
    auto& c = Of(reinterpret_cast<j_compress_ptr>(info));
    (*info->err->format_message)(info, c.text);
    std::longjmp(c.jump, 1);
}

void Silent(j_common_ptr, int) {}

bool Hand(Compression& c, std::size_t size) noexcept {
    try {
        if (!c.sink->Put(std::span<const std::uint8_t>(c.buffer, size)))
            c.refused = true;
    } catch (const std::bad_alloc&) {
        c.out_of_memory = true;
    }
    return !c.refused && !c.out_of_memory;
}

void StartDestination(j_compress_ptr info) {
    Compression& c = Of(info);
    c.destination.next_output_byte = c.buffer;
    c.destination.free_in_buffer = kBufferBytes;
}

boolean EmptyBuffer(j_compress_ptr info) {
    Compression& c = Of(info);
    if (!Hand(c, kBufferBytes))
        std::longjmp(c.jump, 1);
    StartDestination(info);
    return TRUE;
}

void TermDestination(j_compress_ptr info) {
    Compression& c = Of(info);
    if (!Hand(c, kBufferBytes - c.destination.free_in_buffer))
        std::longjmp(c.jump, 1);
}

struct CompressorDestroy {
    void operator()(jpeg_compress_struct* info) const noexcept { jpeg_destroy_compress(info); }
};
using Compressor = std::unique_ptr<jpeg_compress_struct, CompressorDestroy>;

// Every libjpeg call, under its error jump; false when one failed.
// `flat`, when given, holds a row for the pixels composited over white.
bool Compress(Compression& c, Compressor& compressor, gdi::ConstBitmapView pixels, bool restarts,
              gdi::Pixel* flat) noexcept {
    if (setjmp(c.jump) != 0)
        return false;
    jpeg_create_compress(&c.info);
    compressor.reset(&c.info);
    c.destination.init_destination = StartDestination;
    c.destination.empty_output_buffer = EmptyBuffer;
    c.destination.term_destination = TermDestination;
    c.info.dest = &c.destination;
    c.info.image_width = JDIMENSION(pixels.width);
    c.info.image_height = JDIMENSION(pixels.height);
    // The pixels are B, G, R, unused in memory: libjpeg-turbo reads that layout directly.
    c.info.in_color_space = JCS_EXT_BGRX;
    c.info.input_components = 4;
    jpeg_set_defaults(&c.info);
    jpeg_set_quality(&c.info, kQuality, TRUE);
    c.info.dct_method = JDCT_FASTEST;
    jpeg_set_colorspace(&c.info, JCS_YCbCr);
    c.info.comp_info[0].h_samp_factor = 2;
    c.info.comp_info[0].v_samp_factor = 2;
    for (int i = 1; i < 3; ++i) {
        c.info.comp_info[i].h_samp_factor = 1;
        c.info.comp_info[i].v_samp_factor = 1;
    }
    if (restarts)
        c.info.restart_in_rows = 1;
    jpeg_start_compress(&c.info, TRUE);
    while (c.info.next_scanline < c.info.image_height) {
        const int y = int(c.info.next_scanline);
        // JPEG has no alpha: a picture with transparency is written over white.
        if (flat != nullptr)
            RowOverWhite(RowOf(pixels, y), flat);
        // libjpeg only reads the rows; its API has no const.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(
            flat != nullptr ? flat : const_cast<gdi::Pixel*>(pixels.row(y)));
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return true;
}

// Writes the pixels as one JPEG, with a restart marker after every MCU row when asked.
core::Status EncodeWhole(gdi::ConstBitmapView pixels, bool restarts, Sink& out) {
    // The state is large (the output buffer), so it lives on the heap; the compressor is
    // destroyed before it.
    const auto c = std::make_unique<Compression>();
    Compressor compressor;
    c->sink = &out;
    c->info.err = jpeg_std_error(&c->errors);
    c->errors.error_exit = OnError;
    c->errors.emit_message = Silent;
    std::vector<gdi::Pixel> flat(gdi::HasTransparency(pixels) ? std::size_t(pixels.width) : 0);
    if (Compress(*c, compressor, pixels, restarts, flat.empty() ? nullptr : flat.data()))
        return core::Status::Ok();
    if (c->out_of_memory)
        return core::Fail(core::Failure::OutOfMemory,
                          "Не удалось записать JPEG: не хватило памяти");
    if (c->refused)
        return SinkRefused();
    return core::Fail(core::Failure::LibraryError,
                      std::string("Не удалось записать JPEG: ") + c->text);
}

struct Band {
    Bytes bytes;        // what goes into the file: header or not, data, the marker after
    std::string error;  // empty when the band is done
};

struct JpegJob {
    gdi::ConstBitmapView pixels;
    RowBands bands;
    std::vector<Band>* out;

    void operator()(int index) const {
        Band& band = (*out)[std::size_t(index)];
        const int first = bands.first(index), end = bands.end(index);
        const gdi::ConstBitmapView rows{pixels.row(first), pixels.width, end - first, pixels.stride,
                                        pixels.alpha};
        MemorySink file;
        const core::Status written = EncodeWhole(rows, true, file);
        if (!written.ok()) {
            band.error = written.reason();
            return;
        }
        const Bytes& bytes = file.bytes();
        const auto layout = jpeg::Walk(bytes, 1);
        if (!layout || layout->scans.size() != 1 || !layout->has_end) {
            band.error = "Не удалось записать JPEG: полоса не читается";
            return;
        }
        const jpeg::Scan& scan = layout->scans[0];
        // The first band keeps its header, made to tell the whole picture's height.
        const std::size_t from = index == 0 ? 0 : scan.data_begin;
        band.bytes.assign(bytes.begin() + std::ptrdiff_t(from),
                          bytes.begin() + std::ptrdiff_t(scan.end));
        if (index == 0) {
            band.bytes[layout->frame_begin + 5] = std::uint8_t(pixels.height >> 8);
            band.bytes[layout->frame_begin + 6] = std::uint8_t(pixels.height);
        }
        // The marker after the band's last interval (its MCU row) ends it; EOI the last.
        const bool last = end == pixels.height;
        const int mcu_rows_before_end = (end + kMcuRows - 1) / kMcuRows;
        band.bytes.push_back(0xFF);
        band.bytes.push_back(last ? 0xD9 : std::uint8_t(0xD0 + (mcu_rows_before_end - 1) % 8));
    }
};

// Puts the bands into the file as each is done, in order, and frees them on the way.
class Assembler {
public:
    Assembler(std::vector<Band>& bands, Sink& out) : bands_(bands), out_(out) {}

    void operator()(int index) {
        Band& band = bands_[std::size_t(index)];
        if (!band.error.empty() || refused_)
            return;
        refused_ = !out_.Put(band.bytes);
        Bytes().swap(band.bytes);
    }
    bool refused() const { return refused_; }

private:
    std::vector<Band>& bands_;
    Sink& out_;
    bool refused_ = false;
};

}  // namespace

core::Status JpegWith(gdi::ConstBitmapView pixels, std::size_t band_bytes, Sink& out) {
    const std::size_t unit_bytes =
        std::size_t(pixels.width) * sizeof(gdi::Pixel) * std::size_t(kBandUnitRows);
    const std::size_t units = std::max<std::size_t>(1, band_bytes / unit_bytes);
    const RowBands layout{pixels.height, int(std::min<std::size_t>(units * kBandUnitRows,
                                                                   std::size_t(pixels.height)))};
    if (band_bytes == 0 || layout.count() < 2)
        return EncodeWhole(pixels, false, out);
    std::vector<Band> bands(std::size_t(layout.count()));
    JpegJob job{pixels, layout, &bands};
    Assembler assembler(bands, out);
    if (!RunBandsInOrder(layout.count(), job, assembler))
        return core::Fail(core::Failure::OutOfMemory,
                          "Не удалось записать JPEG: не хватило памяти");
    for (const Band& band : bands)
        if (!band.error.empty())
            return core::Fail(core::Failure::LibraryError, band.error);
    if (assembler.refused())
        return SinkRefused();
    return core::Status::Ok();
}

core::Status Jpeg(gdi::ConstBitmapView pixels, Sink& out) {
    return JpegWith(pixels, kJpegBandBytes, out);
}

}  // namespace codecs::encode
