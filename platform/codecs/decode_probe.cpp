#include <optional>

#include "platform/codecs/codecs.h"
#include "platform/codecs/decode_orientation.h"

namespace codecs {

namespace {

int BigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return int(bytes[at]) << 8 | bytes[at + 1];
}

// Start-of-frame markers carry the size; C4 (Huffman tables), C8 (reserved) and CC
// (arithmetic conditioning) share their range but are not frames.
bool IsFrame(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

std::optional<PictureSize> ReducibleSize(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return std::nullopt;
    int orientation = 1;
    bool saw_exif = false;
    std::size_t at = 2;
    // The segments before the first scan; the decoder reads the same markers.
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF)
            return std::nullopt;
        const int marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return std::nullopt;  // a scan or the end before any frame
        const std::size_t length = std::size_t(BigEndian16(bytes, at + 2));
        if (length < 2 || at + 2 + length > bytes.size())
            return std::nullopt;
        const std::span<const std::uint8_t> segment = bytes.subspan(at + 4, length - 2);
        if (marker == 0xE1 && !saw_exif && segment.size() > 6 && segment[0] == 'E' &&
            segment[1] == 'x' && segment[2] == 'i' && segment[3] == 'f') {
            orientation = decode::ExifOrientation(segment);
            saw_exif = true;
        }
        if (IsFrame(marker)) {
            if (segment.size() < 5)
                return std::nullopt;
            const int height = BigEndian16(segment, 1);
            const int width = BigEndian16(segment, 3);
            if (width < 1 || height < 1)
                return std::nullopt;
            if (decode::SwapsSides(orientation))
                return PictureSize{height, width};
            return PictureSize{width, height};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace codecs
