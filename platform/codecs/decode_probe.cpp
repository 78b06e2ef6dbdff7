#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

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

// The first frame header of a JPEG: its marker and the picture's upright size.
struct Frame {
    int marker = 0;
    PictureSize upright;
};

std::optional<Frame> FindFrame(std::span<const std::uint8_t> bytes) {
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
                return Frame{marker, {height, width}};
            return Frame{marker, {width, height}};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

std::uint32_t LittleEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
           std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t(BigEndian16(bytes, at)) << 16 | std::uint32_t(BigEndian16(bytes, at + 2));
}

bool Starts(std::span<const std::uint8_t> bytes, std::string_view magic) {
    return bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](char m, std::uint8_t b) { return std::uint8_t(m) == b; });
}

// The size a PNG, GIF or BMP header gives, for a decode at full size.
std::optional<PictureSize> PlainSize(std::span<const std::uint8_t> bytes) {
    using namespace std::string_view_literals;
    if (Starts(bytes, "\x89PNG\r\n\x1A\n"sv) && bytes.size() >= 24)
        return PictureSize{int(std::min<std::uint32_t>(BigEndian32(bytes, 16), 1u << 30)),
                           int(std::min<std::uint32_t>(BigEndian32(bytes, 20), 1u << 30))};
    if ((Starts(bytes, "GIF87a"sv) || Starts(bytes, "GIF89a"sv)) && bytes.size() >= 10)
        return PictureSize{int(bytes[6] | bytes[7] << 8), int(bytes[8] | bytes[9] << 8)};
    if (Starts(bytes, "BM"sv) && bytes.size() >= 26 && LittleEndian32(bytes, 14) >= 40) {
        const auto height = std::int32_t(LittleEndian32(bytes, 22));
        return PictureSize{int(std::min<std::uint32_t>(LittleEndian32(bytes, 18), 1u << 30)),
                           int(std::min<std::int64_t>(std::abs(std::int64_t(height)), 1 << 30))};
    }
    return std::nullopt;
}

}  // namespace

std::optional<PictureSize> ReducibleSize(std::span<const std::uint8_t> bytes) {
    if (const std::optional<Frame> frame = FindFrame(bytes))
        return frame->upright;
    return std::nullopt;
}

std::optional<std::size_t> DecodeCost(std::span<const std::uint8_t> head, std::size_t file_size,
                                      const DecodeOptions& options) {
    constexpr std::size_t kPixelBytes = 4;
    std::size_t pixels = 0;
    std::size_t buffers = 0;
    if (const std::optional<Frame> frame = FindFrame(head)) {
        const std::size_t width = std::size_t(frame->upright.width);
        const std::size_t height = std::size_t(frame->upright.height);
        std::size_t d = 1;
        if (options.min_width > 0 && options.min_height > 0)
            for (const std::size_t scale : {8u, 4u, 2u})
                if ((width + scale - 1) / scale >= std::size_t(options.min_width) &&
                    (height + scale - 1) / scale >= std::size_t(options.min_height)) {
                    d = scale;
                    break;
                }
        pixels = ((width + d - 1) / d) * ((height + d - 1) / d);
        // A progressive file holds every coefficient of the whole picture, two bytes each,
        // for up to three full components, whatever the scale.
        const int kind = frame->marker & 0x0F;
        if (kind == 2 || kind == 6 || kind == 10 || kind == 14)
            buffers = width * height * 3 * 2;
    } else if (const std::optional<PictureSize> size = PlainSize(head)) {
        pixels = std::size_t(size->width) * std::size_t(size->height);
    } else {
        return std::nullopt;
    }
    // The decoder's rows and the held copy's conversion take up to a quarter more.
    return file_size + buffers + pixels * kPixelBytes + pixels * kPixelBytes / 4;
}

}  // namespace codecs
