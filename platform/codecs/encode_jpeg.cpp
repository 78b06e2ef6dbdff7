#include <cstdio>  // jpeglib.h needs FILE declared first

#include <jpeglib.h>

#include <csetjmp>
#include <memory>
#include <new>
#include <string>

#include "platform/codecs/encode_formats.h"

// A baseline JPEG written by libjpeg row by row, its output handed to the sink whenever
// the destination buffer fills, with the settings TurboJPEG's one-call compressor uses
// (quality 75, 4:2:0, the fast integer transform).
namespace codecs::encode {

namespace {

constexpr int kQuality = 75;
constexpr std::size_t kBufferBytes = 64 * 1024;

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
bool Compress(Compression& c, Compressor& compressor, gdi::ConstBitmapView pixels) noexcept {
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
    jpeg_start_compress(&c.info, TRUE);
    while (c.info.next_scanline < c.info.image_height) {
        // libjpeg only reads the rows; its API has no const.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(
            const_cast<gdi::Pixel*>(pixels.row(int(c.info.next_scanline))));
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return true;
}

}  // namespace

core::Status Jpeg(gdi::ConstBitmapView pixels, Sink& out) {
    // The state is large (the output buffer), so it lives on the heap; the compressor is
    // destroyed before it.
    const auto c = std::make_unique<Compression>();
    Compressor compressor;
    c->sink = &out;
    c->info.err = jpeg_std_error(&c->errors);
    c->errors.error_exit = OnError;
    c->errors.emit_message = Silent;
    if (Compress(*c, compressor, pixels))
        return core::Status::Ok();
    if (c->out_of_memory)
        return core::Fail("Не удалось записать JPEG: не хватило памяти");
    if (c->refused)
        return SinkRefused();
    return core::Fail(std::string("Не удалось записать JPEG: ") + c->text);
}

}  // namespace codecs::encode
