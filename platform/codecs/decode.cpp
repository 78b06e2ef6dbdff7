/*
 * Turns encoded picture bytes into a Picture, going by their opening bytes and not by a file name.
 * DecodeFile reads the file and hands its contents to DecodeMemory, which turns away empty input.
 * Dispatch then calls the decoder that Sniff's answer selects, with Qt taking the bytes that no
 * signature matches. MayBeAPicture and IsJpeg ask the same Sniff, so a look at the head and a full
 * decode judge by the same rules.
 */
#include <algorithm>
#include <new>
#include <string_view>

#include "platform/codecs/codecs.h"
#include "platform/codecs/decode_formats.h"
#include "platform/codecs/decode_support.h"

namespace codecs {

namespace {

enum class Signature { Jpeg, Png, Gif, Tiff, Bmp, Webp, Heif, Pbm, Other };

// The size test comes first, so short input gives false and is never read past its end. The magic
// is compared as unsigned bytes because a plain char may be signed, and "\xFF" would then not
// equal 255.
bool StartsWith(decode::Bytes bytes, std::string_view magic, std::size_t at = 0) {
    return bytes.size() >= at + magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin() + std::ptrdiff_t(at),
                      [](char m, std::uint8_t b) { return std::uint8_t(m) == b; });
}

// Checks no bounds: the caller must have made sure of four bytes from `at`.
std::uint32_t BigEndian32(decode::Bytes bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// An ISO-BMFF file opens with its "ftyp" box: the major brand, a minor version and the
// compatible brands; HEIF and AVIF pictures name one of these brands there.
bool IsHeif(decode::Bytes bytes) {
    using namespace std::string_view_literals;
    if (bytes.size() < 16 || !StartsWith(bytes, "ftyp"sv, 4))
        return false;
    // The box states its own length, which may exceed the bytes at hand, so it is capped. A length
    // below 12 leaves no room for a brand and gives false.
    const std::size_t box_end = std::min<std::size_t>(BigEndian32(bytes, 0), bytes.size());
    // The first step is 8 to jump over the minor version at 12. A 24-byte box is thus checked at
    // 8, 16 and 20.
    for (std::size_t at = 8; at + 4 <= box_end; at += at == 8 ? 8 : 4)
        for (std::string_view brand :
             {"heic"sv, "heix"sv, "hevc"sv, "hevx"sv, "mif1"sv, "msf1"sv, "avif"sv, "avis"sv})
            if (StartsWith(bytes, brand, at))
                return true;
    return false;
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
    // RIFF is a container shared with sound and video files, so the form type at byte 8 has to
    // match too.
    if (StartsWith(bytes, "RIFF"sv) && StartsWith(bytes, "WEBP"sv, 8))
        return Signature::Webp;
    // Two letters are a weak mark, so the header must also be one that Bmp takes. If not, the
    // bytes go on to the later tests.
    if (StartsWith(bytes, "BM"sv) && decode::BmpReadsVariant(bytes))
        return Signature::Bmp;
    if (IsHeif(bytes))
        return Signature::Heif;
    if (decode::IsPbm(bytes))
        return Signature::Pbm;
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
        case Signature::Heif:
            return decode::Heif(bytes, options);
        case Signature::Pbm:
            return decode::Pbm(bytes, options);
        case Signature::Other:
            break;
    }
    // Reached only without a known signature: when one of the decoders above refuses a file, Qt is
    // not tried after it.
    return decode::WithQt(bytes, options);
}

}  // namespace

core::Result<Picture> DecodeMemory(std::span<const std::uint8_t> bytes,
                                   const DecodeOptions& options) {
    if (bytes.empty())
        return decode::Empty();
    // Only running out of memory is an answer here; anything else thrown is a fault of
    // ours and must surface (to the fuzzers above all), not pass for a bad file.
    try {
        return Dispatch(bytes, options);
    } catch (const std::bad_alloc&) {
        return decode::OutOfMemory();
    }
}

namespace decode {

bool MayBeAPicture(Bytes head, int fd) {
    return Sniff(head) != Signature::Other || QtMayRead(head, fd);
}

bool IsJpeg(Bytes head) {
    return Sniff(head) == Signature::Jpeg;
}

}  // namespace decode

core::Result<Picture> DecodeFile(const std::string& path, const DecodeOptions& options) {
    auto bytes = ReadPictureFile(path);
    if (!bytes)
        return bytes.error();
    return DecodeMemory(bytes.value(), options);
}

}  // namespace codecs
