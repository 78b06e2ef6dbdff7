#include "platform/codecs/jpeg_session.h"

#include <jerror.h>  // after jpeglib.h, whose types its macros use

#include <cstring>
#include <new>

#include "core/limits.h"

namespace codecs::jpeg {

namespace {

[[noreturn]] void Abort(j_common_ptr info, Failure failure) {
    auto* errors = reinterpret_cast<Errors*>(info->err);
    errors->failure = failure;
    (*info->err->format_message)(info, errors->text);
    std::longjmp(errors->jump, 1);
}

void OnError(j_common_ptr info) {
    switch (info->err->msg_code) {
        case JERR_BAD_PRECISION:
            Abort(info, Failure::Precision);
        case JERR_SOF_UNSUPPORTED:
        case JERR_ARITH_NOTIMPL:
            Abort(info, Failure::Process);
        case JERR_IMAGE_TOO_BIG:
            Abort(info, Failure::TooWide);
        case JERR_EMPTY_IMAGE:
            // A height of 0 in the frame is legal: a DNL marker gives it after the first
            // scan, which libjpeg does not read.
            if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->image_width > 0)
                Abort(info, Failure::HeightInDnl);
            Abort(info, Failure::Damaged);
        default:
            Abort(info, Failure::Damaged);
    }
}

// Whether every coefficient of every component has had all its bits, as the scans of a
// whole progressive file leave them (each scan counts its bits in when it starts).
bool EveryCoefficientWhole(const jpeg_decompress_struct& info) {
    if (!info.coef_bits)
        return false;
    for (int c = 0; c < info.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (info.coef_bits[c][k] != 0)
                return false;
    return true;
}

// Whether the end of the file, met now, may be no more than a missing end marker. A scan's
// data is all there unless its Huffman decoder runs out of bits, which it tells by a
// warning of its own; what the end may hide is a later scan: it cannot in the one scan of
// a sequential file, nor in a progressive one whose scans have given every coefficient all
// its bits. Arithmetic-coded data tells no lack of bits.
bool OnlyTheEndMarkerMayBeMissing(const Session& s) {
    if (s.zero_padded || s.info.arith_code || s.info.comps_in_scan <= 0)
        return false;
    if (s.info.progressive_mode)
        return EveryCoefficientWhole(s.info);
    return s.info.comps_in_scan == s.info.num_components;
}

// A warning means damaged data that libjpeg would paper over (a premature end is filled
// with grey); a picture made of that is refused instead. Stray bytes between two segments
// are an exception: some cameras write them, and they harm no pixel (damage inside the
// coded data raises another warning first). So is a file that ends right after its data,
// without its end marker, as some cameras and programs write them: libjpeg reads on as
// if the marker were there.
void OnMessage(j_common_ptr info, int level) {
    if (level >= 0)
        return;
    Session* s = reinterpret_cast<Session*>(info);
    if (info->err->msg_code == JWRN_EXTRANEOUS_DATA) {
        ++s->skipped_runs;
        return;
    }
    if (info->err->msg_code == JWRN_JPEG_EOF && OnlyTheEndMarkerMayBeMissing(*s))
        return;
    Abort(info, Failure::Damaged);
}

void Silent(j_common_ptr) {}

// Called at every scan start and row while the input is consumed.
void OnProgress(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    // A file of thousands of tiny scans is stopped before it costs minutes (the markers
    // are counted before decoding; this catches files whose markers did not walk).
    if (info->input_scan_number > core::limits::kMaxJpegScans)
        Abort(common, Failure::TooManyScans);
    // An arithmetic decoder that reaches the marker after its data reads zeros to its last
    // symbols. With zero bytes added after each scan's data it must never get there: if it
    // does, the data was cut short and the zeros would become wrong rows.
    Session* s = reinterpret_cast<Session*>(info);
    if (s->zero_padded && info->unread_marker != 0 && info->input_iMCU_row < info->total_iMCU_rows)
        Abort(common, Failure::Damaged);
}

void StartSession(Session& s) {
    jpeg_create_decompress(&s.info);
    s.created = true;
    s.info.progress = &s.progress;
    jpeg_mem_src(&s.info, s.data, static_cast<unsigned long>(s.size));
    jpeg_save_markers(&s.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&s.info, JPEG_APP0 + 2, 0xFFFF);  // ICC profile pieces
    jpeg_read_header(&s.info, TRUE);
}

void ReadRowsStep(Session& s, bool finish) {
    jpeg_start_decompress(&s.info);
    const int last = s.skip_rows + s.rows;
    while (int(s.info.output_scanline) < last) {
        const int y = int(s.info.output_scanline);
        const bool kept = y >= s.skip_rows;
        gdi::Pixel* row = kept ? s.pixels + std::ptrdiff_t(y - s.skip_rows) * s.stride : nullptr;
        const bool convert = !kept || (s.cmyk && s.cmyk_to_pixels);
        JSAMPROW target = convert ? s.scratch_row : reinterpret_cast<JSAMPROW>(row);
        if (jpeg_read_scanlines(&s.info, &target, 1) == 1 && kept && convert)
            CmykToPixels(s.scratch_row, row, s.info.output_width, s.info.saw_Adobe_marker);
    }
    if (!finish)
        return;
    jpeg_finish_decompress(&s.info);
    // Each scan's padding is skipped before the marker after it; a scan whose decoder ate
    // its padding up to the marker (in its last rows, where the check above does not
    // reach) leaves none to skip.
    if (s.zero_padded && s.skipped_runs < s.zero_padded_scans)
        Abort(reinterpret_cast<j_common_ptr>(&s.info), Failure::Damaged);
}

}  // namespace

void SessionDelete::operator()(Session* session) const noexcept {
    // Safe even if creation failed half-way: destroying frees only what was made.
    if (session->created)
        jpeg_destroy_decompress(&session->info);
    delete session;
}

SessionOwner Open(std::span<const std::uint8_t> bytes) noexcept {
    SessionOwner owner(new (std::nothrow) Session{});
    if (!owner)
        return owner;
    Session& s = *owner;
    s.info.err = jpeg_std_error(&s.errors.manager);
    s.errors.manager.error_exit = OnError;
    s.errors.manager.emit_message = OnMessage;
    s.errors.manager.output_message = Silent;
    s.progress.progress_monitor = OnProgress;
    s.data = bytes.data();
    s.size = bytes.size();
    return owner;
}

// Each step runs under its own setjmp. This frame and the step's own hold nothing with a
// destructor.
bool ReadHeader(Session& s) noexcept {
    if (setjmp(s.errors.jump))
        return false;
    StartSession(s);
    return true;
}

bool CalcOutputSize(Session& s) noexcept {
    if (setjmp(s.errors.jump))
        return false;
    jpeg_calc_output_dimensions(&s.info);
    s.cmyk = s.info.out_color_space == JCS_CMYK;
    return true;
}

bool ReadRows(Session& s, bool finish) noexcept {
    if (setjmp(s.errors.jump))
        return false;
    ReadRowsStep(s, finish);
    return true;
}

void CmykToPixels(const JSAMPLE* in, gdi::Pixel* out, JDIMENSION width, bool inverted) noexcept {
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

}  // namespace codecs::jpeg
