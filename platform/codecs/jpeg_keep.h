#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reading a JPEG file into memory without the segments no decoder of ours reads, so that a
// file padded with application data (hundreds of MB of it) costs what its picture costs.
namespace codecs::jpeg {

// Where the file's bytes come from, in order.
class Source {
public:
    virtual ~Source() = default;
    // Up to `size` bytes into `to`: how many, 0 at the end, -1 on a failure.
    virtual std::ptrdiff_t Read(std::uint8_t* to, std::size_t size) = 0;
    // Passes over `size` bytes; false on a failure.
    virtual bool Skip(std::uint64_t size) = 0;
};

// Appends the JPEG that `in` gives (its first byte the start of the file) to `out`, up to
// its end marker, without the application and comment segments that nothing reads: what is
// kept is JFIF (which tells libjpeg the colour space), the first EXIF (the orientation),
// every ICC profile piece and Adobe's segment (the colour transform). Everything else,
// stray bytes included, is kept as it is, so the kept bytes decode to the same picture and
// the same verdict. False when reading failed.
bool KeepUsedSegments(Source& in, std::vector<std::uint8_t>& out);

}  // namespace codecs::jpeg
