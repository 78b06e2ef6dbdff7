#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/output_formats.h"
#include "core/result.h"
#include "platform/gdi/bitmap.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/file_write.h"

// Encoders and decoders of picture files, one per format over a real library. Failures
// are values with a reason in Russian; no library error path ends the process.
namespace codecs {

using Format = core::PictureFormat;

// Encodes the pixels with the format's default settings: BMP 24-bit; JPEG quality 75,
// 4:2:0, baseline; GIF with a 256-colour dithered palette; TIFF 24-bit RGB with LZW; PNG
// 24-bit RGB. Pixels marked as having alpha, when some is less than opaque: PNG and TIFF
// RGBA with straight alpha, GIF one transparent entry for the pixels less than half
// opaque, BMP and JPEG over white.
core::Result<std::vector<std::uint8_t>> EncodeToMemory(Format format, gdi::ConstBitmapView pixels);

// EncodeToMemory, then kernel::WriteFile; an encoder's failure is a Failed write of `path`.
kernel::FileWrite EncodeToFile(Format format, gdi::ConstBitmapView pixels, const std::string& path,
                               const kernel::Publish& publish);

// A picture encoded into a file before its name is chosen: complete and synced in its
// folder, bearing no name (or a hidden temporary's, where the file system needs one) until
// Publish gives it one; removed when it goes unpublished.
class EncodedFile {
public:
    EncodedFile();
    explicit EncodedFile(kernel::AtomicFile file);
    EncodedFile(EncodedFile&&) noexcept;
    EncodedFile& operator=(EncodedFile&&) noexcept;
    ~EncodedFile();

    // Whether the file is complete and synced, waiting for its name.
    bool ready() const noexcept;
    // Gives the file the name `path` in its folder by the rule of `publish`, as
    // EncodeToFile's end does; only once.
    kernel::FileWrite Publish(const std::string& path, const kernel::Publish& publish);

private:
    std::unique_ptr<kernel::AtomicFile> file_;
};

// Encodes the pixels as EncodeToFile does into a file of the folder of `path`, which does
// not take that name: Publish names it. Not ready when the encoder or the file failed.
EncodedFile EncodeUnnamed(Format format, gdi::ConstBitmapView pixels, const std::string& path);

struct DecodeOptions {
    // What transparent parts are composited over, unless `keep_alpha` (below).
    gdi::Pixel background = gdi::Rgb(128, 255, 255);
    // When both are above 0, the decoder may decode at a reduced scale (1/2, 1/4, 1/8),
    // as long as the result stays at least this large on both sides (in the picture's
    // upright orientation) or is the full size.
    int min_width = 0;
    int min_height = 0;
    // A picture with transparency keeps it: straight 8-bit alpha in each pixel's fourth
    // byte, and the bitmap marked as having alpha (only when some pixel is less than
    // opaque; otherwise its pixels are exactly those of an opaque decode).
    bool keep_alpha = false;
};

// A decoded picture, upright (EXIF orientation applied). `width` × `height` is the
// picture's own size; `pixels` is that size or, when a reduced scale was asked for and
// possible, smaller by the same factor on both sides (rounded up).
struct Picture {
    gdi::Bitmap pixels;
    int width = 0;
    int height = 0;
};

// A picture's own size, upright.
struct PictureSize {
    int width = 0;
    int height = 0;
};

// The upright size of a picture that can be decoded at a reduced scale (a JPEG), read from
// its header alone, so the caller can choose the reduction before decoding; nothing for
// other formats or a header that does not read.
std::optional<PictureSize> ReducibleSize(std::span<const std::uint8_t> bytes);

// The most memory a decode with `options` takes, estimated from the file's first bytes
// `head` before any pixel is decoded: the file's `file_size` bytes, the pixels at the scale
// the decoder will choose, and its own buffers. Nothing when the head does not tell the
// size (a format whose size lies deeper, a head that does not read).
std::optional<std::size_t> DecodeCost(std::span<const std::uint8_t> head, std::size_t file_size,
                                      const DecodeOptions& options);

// The first `most` bytes of a file and its size, for a look at its header; nothing when it
// cannot be read.
struct FileHead {
    std::vector<std::uint8_t> bytes;
    std::size_t file_size = 0;
};
std::optional<FileHead> ReadFileHead(const std::string& path, std::size_t most);

// Reads a whole file, refusing one above core::limits::kMaxInputBytes.
core::Result<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path);

// Reads a file to decode: the same refusals, and one whose first bytes no reader takes is
// refused as no picture before the rest is read. Of a JPEG, the application and comment
// segments that no decoder reads, and anything after its end, are left out: the bytes
// decode to the same picture and verdict, and cost what the picture's own data costs.
core::Result<std::vector<std::uint8_t>> ReadPictureFile(const std::string& path);

// Looks at a file's first bytes only: the refusals of ReadPictureFile that need no more,
// for a file that is not to be decoded now.
core::Status CheckPictureHead(const std::string& path);

// Decodes the first frame or page. The format comes from the content, never the name;
// the header and the limits are checked before any pixel is allocated; truncated or
// corrupt data is refused with a reason.
core::Result<Picture> DecodeMemory(std::span<const std::uint8_t> bytes,
                                   const DecodeOptions& options);
core::Result<Picture> DecodeFile(const std::string& path, const DecodeOptions& options);

}  // namespace codecs
