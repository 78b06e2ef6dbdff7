// Picture loading: every format the loader reads, at full and at reduced scale.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_target.h"
#include "platform/codecs/codecs.h"
#include "platform/codecs/jpeg_decode.h"

namespace {

bool SamePixels(const codecs::Picture& a, const codecs::Picture& b) {
    const gdi::Bitmap &p = a.pixels, &q = b.pixels;
    if (p.width() != q.width() || p.height() != q.height())
        return false;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (p.row(y)[x] != q.row(y)[x])
                return false;
    return true;
}

// A JPEG goes through each faster way of the decoder too, which must give the pixels of the
// serial decode. Bands (which the program takes only for a megapixel or more) are tried at
// every size, at full size and at the smallest scale, and must also give its verdict. The
// smallest scale without the scans it does not read may accept a file whose damage lies
// only in those scans; where both decode, the pixels must be the same.
void CompareFastWaysWithSerial(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return;
    codecs::jpeg::Ways serial;
    serial.prune = serial.bands = false;
    codecs::jpeg::Ways bands;
    bands.prune = false;
    bands.band_min_pixels = 0;
    for (int min : {0, 1}) {
        codecs::DecodeOptions options;
        options.min_width = options.min_height = min;
        const auto want = codecs::jpeg::Decode(bytes, options, serial, nullptr);
        const auto got = codecs::jpeg::Decode(bytes, options, bands, nullptr);
        if (want.ok() != got.ok() || (want.ok() && !SamePixels(got.value(), want.value())))
            std::abort();
    }
    codecs::jpeg::Ways prune;
    prune.bands = false;
    codecs::DecodeOptions smallest;
    smallest.min_width = smallest.min_height = 1;
    const auto want = codecs::jpeg::Decode(bytes, smallest, serial, nullptr);
    const auto got = codecs::jpeg::Decode(bytes, smallest, prune, nullptr);
    if (want.ok() && got.ok() && !SamePixels(got.value(), want.value()))
        std::abort();
}

}  // namespace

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
    CompareFastWaysWithSerial(bytes);
    return 0;
}
