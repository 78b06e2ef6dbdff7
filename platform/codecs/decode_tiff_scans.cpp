#include <cstdint>
#include <unordered_map>

#include "core/limits.h"
#include "platform/codecs/decode_support.h"
#include "platform/codecs/decode_tiff_parts.h"

namespace codecs::decode::tiff {

namespace {

// Every strip or tile is a JPEG stream of its own, set up and decoded whole for each use:
// a scan costs a set-up however few pixels it holds. A picture of the largest size in
// baseline tiles of 16 × 16 has 390,625 scans.
constexpr std::int64_t kMaxScans = 1'000'000;

// The scans of one JPEG stream, counted from its markers.
int CountScans(Bytes stream) {
    int scans = 0;
    std::size_t at = 0;
    while (at + 1 < stream.size()) {
        if (stream[at] != 0xFF) {
            ++at;  // entropy-coded data
            continue;
        }
        const std::uint8_t marker = stream[at + 1];
        if (marker == 0xD9)
            break;
        const bool bare = marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
        if (marker == 0xFF) {
            ++at;  // a fill byte
        } else if (bare) {
            at += 2;  // a stuffed byte, a restart, the start
        } else {
            // A segment with a length: its contents may hold 0xFF bytes of their own.
            if (at + 3 >= stream.size())
                break;
            scans += marker == 0xDA;
            at += 2 + (std::size_t(stream[at + 2]) << 8 | stream[at + 3]);
        }
    }
    return scans;
}

}  // namespace

core::Status CheckJpegScans(TIFF* tiff, Bytes file) {
    std::uint16_t compression = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_JPEG)
        return core::Status::Ok();
    const std::uint32_t count =
        TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    // Streams are counted once each, however many strips or tiles point at them; the
    // bytes they span may not add up to much more than the file, or overlapping streams
    // would be read again and again here.
    std::unordered_map<std::uint64_t, int> scans_at;
    std::uint64_t read = 0;
    std::int64_t scans = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tiff, i);
        const std::uint64_t size = TIFFGetStrileByteCount(tiff, i);
        if (offset >= file.size() || size > file.size() - offset)
            return Corrupt("strip or tile past the end of the file");
        auto [known, added] = scans_at.try_emplace(offset, 0);
        if (added) {
            read += size;
            if (read > 2 * std::uint64_t(file.size()))
                return Corrupt("strips or tiles overlap");
            known->second = CountScans(file.subspan(offset, size));
        }
        if (known->second > core::limits::kMaxJpegScans)
            return core::Fail(core::Failure::TooComplex,
                              "В TIFF слишком много проходов JPEG: " +
                                  std::to_string(known->second) + " в одном фрагменте (не больше " +
                                  std::to_string(core::limits::kMaxJpegScans) + ")");
        scans += known->second;
        if (scans > kMaxScans)
            return core::Fail(core::Failure::TooComplex,
                              "В TIFF слишком много проходов JPEG: больше " +
                                  std::to_string(kMaxScans) + " на все фрагменты");
    }
    return core::Status::Ok();
}

}  // namespace codecs::decode::tiff
