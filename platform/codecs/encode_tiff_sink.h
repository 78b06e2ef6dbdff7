#pragma once

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codecs/encode_sink.h"

// The file behind libtiff's client interface: a growing file in memory, or a writer's sink
// that libtiff appends to and seeks back in only to finish a header. And the first error
// libtiff reported while writing.
namespace codecs::encode {

struct TiffSink {
    // When set, the file goes there and `bytes` stays empty.
    Sink* out = nullptr;
    bool refused = false;  // `out` took no more bytes
    std::vector<std::uint8_t> bytes;
    std::uint64_t position = 0;
    bool out_of_memory = false;
    std::string error;  // empty until libtiff reports one
};

// Opens `sink` for writing a classic TIFF, with libtiff's errors and warnings routed into
// it instead of stderr. Null when libtiff cannot start; `sink.error` then says why.
TIFF* OpenTiffSink(TiffSink& sink);

}  // namespace codecs::encode
