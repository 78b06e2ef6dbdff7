#include <cstdio>  // jpeglib.h needs FILE declared first

#include <jpeglib.h>

#include <jerror.h>  // after jpeglib.h, whose types its macros use

#include <csetjmp>
#include <memory>
#include <string>
#include <vector>

#include "core/limits.h"
#include "platform/codecs/decode_colour.h"
#include "platform/codecs/decode_formats.h"
#include "platform/codecs/decode_orientation.h"
#include "platform/codecs/decode_support.h"

namespace codecs::decode {

namespace {

enum class JpegFailure { Damaged, TooManyScans };

struct JpegErrors {
    jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it leads back here
    std::jmp_buf jump;
    JpegFailure failure;
};

// Everything libjpeg's steps touch. Trivial types only: a libjpeg error longjmps out of
// the steps, past anything that would need a destructor.
struct JpegSession {
    jpeg_decompress_struct info;
    JpegErrors errors;
    jpeg_progress_mgr progress;
    const std::uint8_t* data;
    std::size_t size;
    bool multiple_scans;
    gdi::Pixel* pixels;  // the first output row
    int stride;          // pixels from one output row to the next
    JSAMPLE* cmyk_row;   // one row of four-channel samples, for CMYK files only
};

struct JpegDestroy {
    void operator()(jpeg_decompress_struct* info) const noexcept { jpeg_destroy_decompress(info); }
};
using JpegOwner = std::unique_ptr<jpeg_decompress_struct, JpegDestroy>;

[[noreturn]] void Abort(j_common_ptr info, JpegFailure failure) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->failure = failure;
    std::longjmp(errors->jump, 1);
}

void OnError(j_common_ptr info) {
    Abort(info, JpegFailure::Damaged);
}

// A warning means damaged data that libjpeg would paper over (a premature end is filled
// with grey); a picture made of that is refused instead. Stray bytes between two segments
// are the exception: some cameras write them, and they harm no pixel (damage inside the
// coded data raises another warning first).
void OnMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code != JWRN_EXTRANEOUS_DATA)
        Abort(info, JpegFailure::Damaged);
}

void Silent(j_common_ptr) {}

// Called at every scan start and row while the input is consumed, so a file of
// thousands of tiny scans is stopped before it costs minutes.
void OnProgress(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > core::limits::kMaxJpegScans)
        Abort(info, JpegFailure::TooManyScans);
}

// Runs one libjpeg step, turning its error exit into false. This frame and the step's
// own may hold nothing with a destructor.
bool Guarded(JpegSession& s, void (*step)(JpegSession&)) {
    if (setjmp(s.errors.jump))
        return false;
    step(s);
    return true;
}

void ReadHeader(JpegSession& s) {
    jpeg_create_decompress(&s.info);
    s.info.progress = &s.progress;
    jpeg_mem_src(&s.info, s.data, static_cast<unsigned long>(s.size));
    jpeg_save_markers(&s.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&s.info, JPEG_APP0 + 2, 0xFFFF);  // ICC profile pieces
    jpeg_read_header(&s.info, TRUE);
    s.multiple_scans = jpeg_has_multiple_scans(&s.info);
}

void CalcOutputSize(JpegSession& s) {
    jpeg_calc_output_dimensions(&s.info);
}

// Adobe's CMYK files store every channel inverted (0 is full ink).
void CmykToPixels(const JSAMPLE* in, gdi::Pixel* out, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, in += 4) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = gdi::Rgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
    }
}

void ReadPixels(JpegSession& s) {
    jpeg_start_decompress(&s.info);
    while (s.info.output_scanline < s.info.output_height) {
        gdi::Pixel* row = s.pixels + std::ptrdiff_t(s.info.output_scanline) * s.stride;
        if (s.cmyk_row) {
            JSAMPROW target = s.cmyk_row;
            if (jpeg_read_scanlines(&s.info, &target, 1) == 1)
                CmykToPixels(s.cmyk_row, row, s.info.output_width, s.info.saw_Adobe_marker);
        } else {
            JSAMPROW target = reinterpret_cast<JSAMPROW>(row);
            jpeg_read_scanlines(&s.info, &target, 1);
        }
    }
    jpeg_finish_decompress(&s.info);
}

int OrientationOf(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 && m->data[0] == 'E' &&
            m->data[1] == 'x' && m->data[2] == 'i' && m->data[3] == 'f')
            return ExifOrientation({m->data, m->data_length});
    return 1;
}

SrgbConverter ConverterFor(const jpeg_decompress_struct& info, bool cmyk) {
    std::vector<std::span<const std::uint8_t>> segments;
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 2)
            segments.emplace_back(m->data, m->data_length);
    if (segments.empty())
        return {};
    const PixelLayout layout = !cmyk                   ? PixelLayout::Bgra
                               : info.saw_Adobe_marker ? PixelLayout::CmykInverted
                                                       : PixelLayout::Cmyk;
    return SrgbConverter::FromIcc(IccFromJpegSegments(segments), layout);
}

// The largest of libjpeg's scale factors 1/2, 1/4, 1/8 whose output, rounded up, is still
// at least the asked size in the upright orientation.
unsigned ScaleDenominator(int width, int height, int orientation, const DecodeOptions& options) {
    if (options.min_width <= 0 || options.min_height <= 0)
        return 1;
    const bool swap = SwapsSides(orientation);
    const int upright_width = swap ? height : width;
    const int upright_height = swap ? width : height;
    for (int d : {8, 4, 2})
        if ((upright_width + d - 1) / d >= options.min_width &&
            (upright_height + d - 1) / d >= options.min_height)
            return unsigned(d);
    return 1;
}

core::Error Failure(const JpegSession& s) {
    if (s.errors.failure == JpegFailure::TooManyScans)
        return core::Fail("Слишком много проходов в прогрессивном JPEG (больше " +
                          std::to_string(core::limits::kMaxJpegScans) + ")");
    return Corrupt();
}

}  // namespace

core::Result<Picture> Jpeg(Bytes bytes, const DecodeOptions& options) {
    auto session = std::make_unique<JpegSession>();
    JpegSession& s = *session;
    s.info.err = jpeg_std_error(&s.errors.manager);
    s.errors.manager.error_exit = OnError;
    s.errors.manager.emit_message = OnMessage;
    s.errors.manager.output_message = Silent;
    s.progress.progress_monitor = OnProgress;
    s.data = bytes.data();
    s.size = bytes.size();
    // Safe even if creation fails half-way: destroying frees only what was made.
    JpegOwner owner(&s.info);

    if (!Guarded(s, ReadHeader))
        return Failure(s);
    const auto width = std::int64_t(s.info.image_width);
    const auto height = std::int64_t(s.info.image_height);
    if (auto size = CheckSize(width, height); !size)
        return size.error();
    // Every scan but the last keeps the whole picture's coefficients in memory.
    if (s.multiple_scans && width * height > core::limits::kMaxProgressivePixels)
        return core::Fail("Прогрессивный JPEG слишком большой: " + std::to_string(width) + " × " +
                          std::to_string(height) + " точек (не больше " +
                          std::to_string(core::limits::kMaxProgressivePixels / 1'000'000) +
                          " мегапикселей)");

    const int orientation = OrientationOf(s.info);
    s.info.scale_num = 1;
    s.info.scale_denom = ScaleDenominator(int(width), int(height), orientation, options);
    s.info.dct_method = JDCT_ISLOW;
    // A reduced decode is shrunk further anyway: smooth chroma upsampling changes nothing
    // visible there (46 dB either way after the shrink to 800 × 600) and costs a quarter of
    // the decoding time.
    s.info.do_fancy_upsampling = s.info.scale_denom == 1 ? TRUE : FALSE;
    const bool cmyk = s.info.jpeg_color_space == JCS_CMYK || s.info.jpeg_color_space == JCS_YCCK;
    s.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    if (!Guarded(s, CalcOutputSize))
        return Failure(s);
    const SrgbConverter converter = ConverterFor(s.info, cmyk);

    auto pixels = gdi::Bitmap::Create(int(s.info.output_width), int(s.info.output_height));
    if (!pixels)
        return pixels.error();
    std::vector<JSAMPLE> cmyk_row(cmyk ? std::size_t(s.info.output_width) * 4 : 0);
    s.pixels = pixels->row(0);
    s.stride = pixels->view().stride;
    // With a CMYK profile the four samples go straight into the pixels, which the
    // profile then turns into colour in place.
    s.cmyk_row = cmyk && !converter ? cmyk_row.data() : nullptr;
    if (!Guarded(s, ReadPixels))
        return Failure(s);
    converter.Convert(pixels->view());
    return MakeUpright(std::move(pixels.value()), orientation, int(width), int(height));
}

}  // namespace codecs::decode
