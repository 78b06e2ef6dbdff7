#pragma once

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

// A growing in-memory file for libtiff's client interface, and the first error libtiff
// reported while writing into it.
namespace codecs::encode {

struct TiffSink {
    std::vector<std::uint8_t> bytes;
    std::uint64_t position = 0;
    bool out_of_memory = false;
    std::string error;  // empty until libtiff reports one
};

// Opens `sink` for writing a classic TIFF, with libtiff's errors and warnings routed into
// it instead of stderr. Null when libtiff cannot start; `sink.error` then says why.
TIFF* OpenTiffSink(TiffSink& sink);

}  // namespace codecs::encode
