#pragma once

#include <cstdio>  // jpeglib.h needs FILE declared first

#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/gdi/bitmap.h"

// One libjpeg decompressor over bytes in memory, with its errors turned into values: the
// piece that the whole-file decode and each band of a band decode share.
namespace codecs::jpeg {

enum class Failure {
    None,
    Damaged,       // libjpeg's error, or a warning of damage it would paper over
    TooManyScans,  // counted while decoding, for files whose markers did not walk
    Precision,     // samples of other than 8 bits
    Process,       // lossless, hierarchical and other processes libjpeg does not decode
    TooWide,       // a side past libjpeg's own maximum
    HeightInDnl,   // the height comes after the first scan, in a DNL marker
};

struct Errors {
    jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it leads back here
    std::jmp_buf jump;
    Failure failure;
    char text[JMSG_LENGTH_MAX];  // libjpeg's own message for the failure
};

// Everything libjpeg's steps touch. Trivial types only: a libjpeg error longjmps out of
// the steps, past anything that would need a destructor.
struct Session {
    jpeg_decompress_struct info;
    Errors errors;
    jpeg_progress_mgr progress;
    const std::uint8_t* data;
    std::size_t size;
    // Arithmetic-coded data with zero bytes added after each of its scans, which
    // its decoder must not eat up to the marker after them; the runs of bytes libjpeg skipped
    // before a marker are counted.
    bool zero_padded;
    int zero_padded_scans;
    int skipped_runs;
    bool created;          // jpeg_create_decompress ran
    gdi::Pixel* pixels;    // where the first kept output row goes
    int stride;            // pixels from one output row to the next
    int skip_rows;         // output rows read and dropped before the first kept one
    int rows;              // output rows kept
    JSAMPLE* scratch_row;  // one row of output samples, for rows that need converting
    bool cmyk;             // out_color_space is CMYK
    bool cmyk_to_pixels;   // CMYK rows become colour here (else raw samples are kept)
};

struct SessionDelete {
    void operator()(Session* session) const noexcept;
};
using SessionOwner = std::unique_ptr<Session, SessionDelete>;

// A session over `bytes`, which must outlive it; its header is read and the libjpeg
// defaults set. Null on allocation failure.
SessionOwner Open(std::span<const std::uint8_t> bytes) noexcept;
// Reads the header; false with `errors.failure` set when it does not read.
bool ReadHeader(Session& s) noexcept;
// Computes the output size for the settings made in `s.info`.
bool CalcOutputSize(Session& s) noexcept;
// Decodes the output rows: `s.skip_rows` dropped, then `s.rows` into `s.pixels`. With
// `finish`, the rest of the data is read to the end marker as a check; without, the
// session stops after the last kept row.
bool ReadRows(Session& s, bool finish) noexcept;

// Adobe's CMYK files store every channel inverted (0 is full ink).
void CmykToPixels(const JSAMPLE* in, gdi::Pixel* out, JDIMENSION width, bool inverted) noexcept;

}  // namespace codecs::jpeg
