// Picture loading: every format the loader reads, at full and at reduced scale.
#include <cstdint>
#include <cstdlib>

#include "core/limits.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/one_worker.h"
#include "platform/codecs/codecs.h"
#include "platform/codecs/jpeg_decode.h"
#include "platform/codecs/jpeg_markers.h"
#include "platform/codecs/jpeg_split.h"
#include "platform/kernel/worker_pool.h"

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

codecs::jpeg::Ways SerialOnly() {
    codecs::jpeg::Ways serial;
    serial.prune = serial.bands = serial.split = false;
    return serial;
}

// Bands (which the program takes only for a megapixel or more) at every size, at full size
// and at the smallest scale: whatever the file holds, they must give the serial decode's
// verdict and pixels.
void CompareBandsWithSerial(std::span<const std::uint8_t> bytes) {
    codecs::jpeg::Ways bands;
    bands.prune = false;
    bands.band_min_pixels = 0;
    const kernel::ScopedWorkerCount two(2);  // the fewest that bands are cut for
    for (int min : {0, 1}) {
        codecs::DecodeOptions options;
        options.min_width = options.min_height = min;
        const auto want = codecs::jpeg::Decode(bytes, options, SerialOnly(), nullptr);
        const auto got = codecs::jpeg::Decode(bytes, options, bands, nullptr);
        if (want.ok() != got.ok() || (want.ok() && !SamePixels(got.value(), want.value())))
            std::abort();
    }
}

// A baseline file without restart markers split into three chunks at any size (the
// program splits only pictures of 4 MP or more, into chunks of kilobytes): the guesses,
// their meetings and the serial carrying on, then the bands, must give the serial decode's
// verdict and pixels, at full size and at the smallest scale. On two workers, the first
// band read from the file and the second found without guesses must as well.
void CompareSplitWithSerial(std::span<const std::uint8_t> bytes, const codecs::jpeg::Scan& scan) {
    codecs::jpeg::Ways split;
    split.prune = split.bands = false;
    split.split_min_pixels = 0;
    const std::size_t size = scan.end - scan.data_begin;
    for (int min : {0, 1}) {
        codecs::DecodeOptions options;
        options.min_width = options.min_height = min;
        const auto want = codecs::jpeg::Decode(bytes, options, SerialOnly(), nullptr);
        for (int workers : {2, 3}) {
            const kernel::ScopedWorkerCount count(workers);
            codecs::jpeg::SplitTrace trace;
            trace.starts = {0, size / 3, size * 2 / 3};
            split.split_trace = &trace;
            const auto got = codecs::jpeg::Decode(bytes, options, split, nullptr);
            if (want.ok() != got.ok() || (want.ok() && !SamePixels(got.value(), want.value())))
                std::abort();
        }
    }
}

// The smallest scale without the scans it does not read may accept a file whose damage lies
// only in those scans; where both decode, the pixels must be the same.
void ComparePrunedWithSerial(std::span<const std::uint8_t> bytes) {
    codecs::jpeg::Ways prune;
    prune.bands = false;
    codecs::DecodeOptions smallest;
    smallest.min_width = smallest.min_height = 1;
    const auto want = codecs::jpeg::Decode(bytes, smallest, SerialOnly(), nullptr);
    const auto got = codecs::jpeg::Decode(bytes, smallest, prune, nullptr);
    if (want.ok() && got.ok() && !SamePixels(got.value(), want.value()))
        std::abort();
}

// A JPEG goes through the faster way meant for its kind as well; other files would only be
// decoded serially again.
void CompareFastWaysWithSerial(std::span<const std::uint8_t> bytes) {
    const auto layout = codecs::jpeg::Walk(bytes, core::limits::kMaxJpegScans);
    if (!layout || layout->scans.empty())
        return;
    const bool baseline = layout->frame_marker == 0xC0 || layout->frame_marker == 0xC1;
    if (baseline && layout->scans[0].restart_interval > 0)
        CompareBandsWithSerial(bytes);
    if (baseline && layout->scans[0].restart_interval == 0 && layout->scans.size() == 1)
        CompareSplitWithSerial(bytes, layout->scans[0]);
    if (layout->frame_marker == 0xC2)
        ComparePrunedWithSerial(bytes);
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
