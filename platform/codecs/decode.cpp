#include <algorithm>
#include <new>
#include <string_view>

#include "platform/codecs/codecs.h"
#include "platform/codecs/decode_formats.h"
#include "platform/codecs/decode_support.h"

namespace codecs {

namespace {

enum class Signature { Jpeg, Png, Gif, Tiff, Bmp, Webp, Other };

bool StartsWith(decode::Bytes bytes, std::string_view magic, std::size_t at = 0) {
    return bytes.size() >= at + magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin() + std::ptrdiff_t(at),
                      [](char m, std::uint8_t b) { return std::uint8_t(m) == b; });
}

Signature Sniff(decode::Bytes bytes) {
    using namespace std::string_view_literals;
    if (StartsWith(bytes, "\xFF\xD8\xFF"sv))
        return Signature::Jpeg;
    if (StartsWith(bytes, "\x89PNG\r\n\x1A\n"sv))
        return Signature::Png;
    if (StartsWith(bytes, "GIF87a"sv) || StartsWith(bytes, "GIF89a"sv))
        return Signature::Gif;
    // Classic TIFF (42) and BigTIFF (43), in either byte order.
    if (StartsWith(bytes, "II*\0"sv) || StartsWith(bytes, "MM\0*"sv) ||
        StartsWith(bytes, "II+\0"sv) || StartsWith(bytes, "MM\0+"sv))
        return Signature::Tiff;
    if (StartsWith(bytes, "RIFF"sv) && StartsWith(bytes, "WEBP"sv, 8))
        return Signature::Webp;
    if (StartsWith(bytes, "BM"sv) && decode::BmpReadsVariant(bytes))
        return Signature::Bmp;
    return Signature::Other;
}

core::Result<Picture> Dispatch(decode::Bytes bytes, const DecodeOptions& options) {
    switch (Sniff(bytes)) {
        case Signature::Jpeg:
            return decode::Jpeg(bytes, options);
        case Signature::Png:
            return decode::Png(bytes, options);
        case Signature::Gif:
            return decode::Gif(bytes, options);
        case Signature::Tiff:
            return decode::Tiff(bytes, options);
        case Signature::Bmp:
            return decode::Bmp(bytes, options);
        case Signature::Webp:
            return decode::Webp(bytes, options);
        case Signature::Other:
            break;
    }
    return decode::WithQt(bytes, options);
}

}  // namespace

core::Result<Picture> DecodeMemory(std::span<const std::uint8_t> bytes,
                                   const DecodeOptions& options) {
    if (bytes.empty())
        return decode::Empty();
    try {
        return Dispatch(bytes, options);
    } catch (const std::bad_alloc&) {
        return core::Fail("Не хватает памяти, чтобы прочитать рисунок");
    } catch (...) {
        return decode::NotAPicture();
    }
}

core::Result<Picture> DecodeFile(const std::string& path, const DecodeOptions& options) {
    auto bytes = ReadFileBytes(path);
    if (!bytes)
        return bytes.error();
    return DecodeMemory(bytes.value(), options);
}

}  // namespace codecs
