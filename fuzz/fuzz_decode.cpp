// Picture loading: every format the loader reads, at full and at reduced scale.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_target.h"
#include "platform/codecs/codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    codecs::DecodeOptions full;
    auto picture = codecs::DecodeMemory(bytes, full);
    if (picture.ok()) {
        const auto& p = picture.value();
        // A decoded picture always has pixels of its own stated size.
        if (p.pixels.width() != p.width || p.pixels.height() != p.height)
            std::abort();
        codecs::DecodeOptions reduced;
        reduced.min_width = 64;
        reduced.min_height = 48;
        auto small = codecs::DecodeMemory(bytes, reduced);
        if (!small.ok() || small->width != p.width || small->height != p.height ||
            small->pixels.width() > p.width || small->pixels.height() > p.height)
            std::abort();
        // The smallest scale: a progressive JPEG then goes without the scans it does not
        // read, and must still decode.
        codecs::DecodeOptions smallest;
        smallest.min_width = smallest.min_height = 1;
        auto least = codecs::DecodeMemory(bytes, smallest);
        if (!least.ok() || least->width != p.width || least->height != p.height)
            std::abort();
    }
    return 0;
}
