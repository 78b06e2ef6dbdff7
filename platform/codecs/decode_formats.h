#pragma once

#include <cstdint>
#include <span>

#include "core/result.h"
#include "platform/codecs/codecs.h"

// One decoder per format. Each is handed bytes whose signature already named its format
// and returns the first frame or page, upright, with transparency over the background.
namespace codecs::decode {

using Bytes = std::span<const std::uint8_t>;

core::Result<Picture> Jpeg(Bytes bytes, const DecodeOptions& options);
core::Result<Picture> Png(Bytes bytes, const DecodeOptions& options);
core::Result<Picture> Gif(Bytes bytes, const DecodeOptions& options);
core::Result<Picture> Tiff(Bytes bytes, const DecodeOptions& options);
core::Result<Picture> Bmp(Bytes bytes, const DecodeOptions& options);
core::Result<Picture> Webp(Bytes bytes, const DecodeOptions& options);
// HEIC/HEIF and AVIF: the primary image, with the file's own turns and mirrors.
core::Result<Picture> Heif(Bytes bytes, const DecodeOptions& options);
// Netpbm's bitmaps, plain and raw (P1, P4).
core::Result<Picture> Pbm(Bytes bytes, const DecodeOptions& options);
bool IsPbm(Bytes bytes);
// Qt's image reader, for every format none of the others reads; it decides the format
// from the content.
core::Result<Picture> WithQt(Bytes bytes, const DecodeOptions& options);

// Whether a file whose first bytes are `head` may be a picture: a signature of ours, or one
// of Qt's readers would take the open file `fd`, read from where its offset stands (the
// file's start) and left anywhere; -1 when there is none. False means that decoding the
// whole file would only say it is not a picture.
bool MayBeAPicture(Bytes head, int fd);
bool QtMayRead(Bytes head, int fd);
// Whether the bytes start as a JPEG.
bool IsJpeg(Bytes head);

// True when Bmp reads this variant itself (plain, bit fields, RLE8 and RLE4, an embedded
// JPEG or PNG); the others (OS/2 2.x headers and the like) go to Qt.
bool BmpReadsVariant(Bytes bytes);

}  // namespace codecs::decode
