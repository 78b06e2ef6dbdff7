#pragma once

#include <tiffio.h>

#include <string>

#include "core/result.h"
#include "platform/codecs/decode_formats.h"

// The pieces of TIFF decoding beside libtiff's RGBA image: our own row reader for the
// common kinds, and the cost bound for JPEG-compressed strips and tiles.
namespace codecs::decode::tiff {

// What libtiff said while reading: whether it reported an error, even one it went on
// after, and the first such message, for the reason.
struct Diagnostics {
    bool failed = false;
    std::string first_error;
};

// True when ReadRows reads this page: contiguous samples in strips, grey, palette, RGB or
// CMYK of unsigned integers, with or without alpha, not JPEG-compressed.
bool RowsReadable(TIFF* tiff);

// True when ReadRows reads this page and it is CMYK without alpha.
bool OpaqueInks(TIFF* tiff);

// Reads the page row by row into `pixels` (its size), as libtiff's RGBA image packs them:
// A·B·G·R from the high byte down with colour multiplied by alpha. With `keep_inks` a
// page of OpaqueInks keeps its inks instead, C, M, Y, K in memory order, 8 bits each,
// for its colour profile to turn into light. Only one decoded row is held at a time,
// however large the strips.
core::Status ReadRows(TIFF* tiff, gdi::Bitmap& pixels, const Diagnostics& diagnostics,
                      bool keep_inks);

// Refuses JPEG-compressed strips or tiles whose scans, all decoded, would take far longer
// than their pixels explain: many tiles pointing at one progressive stream of many scans.
core::Status CheckJpegScans(TIFF* tiff, Bytes file);

}  // namespace codecs::decode::tiff
