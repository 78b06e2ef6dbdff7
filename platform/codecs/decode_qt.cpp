#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "core/limits.h"
#include "platform/codecs/decode_formats.h"
#include "platform/codecs/decode_orientation.h"
#include "platform/codecs/decode_support.h"

namespace codecs::decode {

namespace {

// Qt 6.4 refuses images past 128 MB by default, too little for our largest picture of
// 4-byte pixels; its limit is given in megabytes.
constexpr int kQtAllocationLimitMb = int(core::limits::kMaxPixels * 4 / 1'000'000);

constexpr std::int64_t kMaxPixelsPerByte = 1 << 15;

// Formats with a decoder of our own reach Qt only when their signature is damaged, and
// Qt would half-decode them (a truncated JPEG or PNG comes out grey, without an error).
// BMP is the exception: its RLE variants are left to Qt on purpose.
bool OursToRefuse(const QByteArray& format) {
    for (const char* ours : {"jpeg", "jpg", "png", "gif", "tif", "tiff", "webp"})
        if (format == ours)
            return true;
    return false;
}

std::uint16_t Le16(Bytes b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}
std::uint32_t Le32(Bytes b, std::size_t at) {
    return Le16(b, at) | std::uint32_t(Le16(b, at + 2)) << 16;
}

bool IsPng(Bytes bytes) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() > 8 &&
           std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
}

// The bits a pixel of an icon's image: a bitmap's header tells them; a PNG in an icon is
// true colour with alpha as a rule.
int BitsOf(Bytes image) {
    if (IsPng(image))
        return 32;
    return image.size() >= 16 ? Le16(image, 14) : 0;
}

// An ICO or CUR file's largest image, by its directory entry, whose sides of 0 mean 256,
// and of the largest the one of most colours (the first of those): the picture an icon of
// several sizes and depths is drawn from. None when the directory is not whole or no entry
// points inside the file.
struct Icon {
    int index = 0;
    Bytes data;
};
std::optional<Icon> LargestIcon(Bytes bytes) {
    if (bytes.size() < 6 + 16 || Le16(bytes, 0) != 0 ||
        (Le16(bytes, 2) != 1 && Le16(bytes, 2) != 2) || Le16(bytes, 4) == 0 ||
        bytes.size() < 6 + 16 * std::size_t(Le16(bytes, 4)))
        return std::nullopt;
    std::optional<Icon> largest;
    std::pair<int, int> largest_rank;  // area, bits a pixel
    for (int i = 0; i < Le16(bytes, 4); ++i) {
        const std::size_t entry = 6 + 16 * std::size_t(i);
        const std::uint32_t size = Le32(bytes, entry + 8), offset = Le32(bytes, entry + 12);
        if (offset >= bytes.size() || size > bytes.size() - offset || size < 8)
            continue;
        const int width = bytes[entry] == 0 ? 256 : bytes[entry];
        const int height = bytes[entry + 1] == 0 ? 256 : bytes[entry + 1];
        const Bytes image = bytes.subspan(offset, size);
        const std::pair<int, int> rank{width * height, BitsOf(image)};
        if (!largest || rank > largest_rank) {
            largest = Icon{i, image};
            largest_rank = rank;
        }
    }
    return largest;
}

// TGA has no signature; Qt's sniffing takes an uncompressed true-colour one (its first
// bytes 0, 0, 2, 0) for a cursor. A header that is a plausible TGA, in a file that is not
// a whole icon directory, is read as TGA.
bool LooksLikeTga(Bytes bytes) {
    if (bytes.size() < 18 + 1)
        return false;
    const int colour_map = bytes[1], kind = bytes[2], depth = bytes[16];
    const bool kind_known =
        kind == 1 || kind == 2 || kind == 3 || kind == 9 || kind == 10 || kind == 11;
    const bool depth_known = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    return colour_map <= 1 && kind_known && depth_known && Le16(bytes, 12) > 0 &&
           Le16(bytes, 14) > 0;
}

// XBM is text; Qt fills the bytes a cut-short file lacks. The "bits" array must hold
// ((width + 7) / 8) · height numbers.
bool XbmComplete(Bytes bytes, std::int64_t width, std::int64_t height) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t open = text.find('{');
    if (open == std::string_view::npos)
        return false;
    std::int64_t numbers = 0;
    for (std::size_t at = text.find("0x", open); at != std::string_view::npos;
         at = text.find("0x", at + 2))
        ++numbers;
    return text.find('}', open) != std::string_view::npos && numbers >= (width + 7) / 8 * height;
}

std::uint32_t Be32(Bytes b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
           std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// libmng allocates each embedded picture by its own header's size, overflowing on a
// hostile one; every header (IHDR, JHDR, BASI) is held to the limits before libmng sees it.
core::Status CheckMngHeaders(Bytes bytes) {
    for (std::size_t at = 8; bytes.size() - at >= 12;) {
        const std::uint32_t length = Be32(bytes, at);
        if (length > bytes.size() - at - 12)
            return Corrupt("MNG");
        const std::string_view type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        if ((type == "MHDR" || type == "IHDR" || type == "JHDR" || type == "BASI") && length >= 8) {
            const std::uint32_t w = Be32(bytes, at + 8), h = Be32(bytes, at + 12);
            // A frame of 0 × 0 is MNG's "unspecified"; a picture has a size.
            if (type != "MHDR" || w != 0 || h != 0)
                if (auto size = CheckSize(w, h); !size)
                    return size;
        }
        at += 12 + std::size_t(length);
    }
    return core::Status::Ok();
}

}  // namespace

bool QtMayRead(Bytes head, int fd) {
    // TGA has no signature, and Qt reads ICO and CUR only from a whole directory; their
    // headers are enough here.
    if (LooksLikeTga(head) ||
        (head.size() >= 6 && Le16(head, 0) == 0 && (Le16(head, 2) == 1 || Le16(head, 2) == 2)))
        return true;
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return true;  // let the whole decode say what it is
    return QImageReader(&file).canRead();
}

core::Result<Picture> WithQt(Bytes bytes, const DecodeOptions& options) {
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    qsizetype(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return NotAPicture();
    // An icon whose largest image is a PNG (up to the largest picture) is that PNG: Qt
    // would hold it twice over.
    const std::optional<Icon> icon = LargestIcon(bytes);
    if (icon && IsPng(icon->data))
        return Png(icon->data, options);
    // No format name: Qt picks the reader from the content, but for a TGA that it takes
    // for a cursor or for nothing at all.
    QByteArray sniffed;
    {
        QImageReader probe(&buffer);
        sniffed = probe.canRead() ? probe.format() : QByteArray();
    }
    const bool tga =
        (sniffed.isEmpty() || sniffed == "ico" || sniffed == "cur") && !icon && LooksLikeTga(bytes);
    if (!buffer.seek(0))
        return NotAPicture();
    QImageReader reader(&buffer, tga ? QByteArray("tga") : QByteArray());
    reader.setAllocationLimit(kQtAllocationLimitMb);
    // Qt reads TGA uncompressed only, and only TGA 2.0, whose footer names it.
    if (tga && bytes[2] >= 9)
        return Unsupported("TGA", "сжатие RLE");
    if (!reader.canRead())
        return tga ? Unsupported("TGA", "TGA 1.0") : NotAPicture();
    if (icon && (reader.format() == "ico" || reader.format() == "cur") &&
        !reader.jumpToImage(icon->index))
        return Corrupt();
    if (OursToRefuse(reader.format()))
        return Corrupt();
    if (reader.format() == "mng")
        if (auto headers = CheckMngHeaders(bytes); !headers)
            return headers.error();
    // A top-down BMP announces a negative height; unknown sides are -1.
    const QSize announced = reader.size();
    const std::int64_t width = std::abs(announced.width());
    const std::int64_t height = std::abs(announced.height());
    if (!announced.isValid()) {
        // A size known only once read (MNG): Qt's limit is then what the bytes can fill.
        const std::int64_t fillable_mb = std::int64_t(bytes.size()) * kMaxPixelsPerByte * 4 >> 20;
        reader.setAllocationLimit(
            int(std::clamp<std::int64_t>(fillable_mb, 1, kQtAllocationLimitMb)));
    } else if (width > 1 || height > 1) {
        if (auto size = CheckSize(width, height); !size)
            return size.error();
        // Qt fills what a cut-short file lacks, so a 56-byte BMP header alone came out as a
        // 71-megapixel picture. No format left to Qt packs more pixels into a byte than
        // RLE's skips do (255 × 255 pixels in 4 bytes); more is a header without its data.
        if (width * height > std::int64_t(bytes.size()) * kMaxPixelsPerByte)
            return Corrupt();
    }

    // One read only: for some formats canRead() stays true after the last image.
    if (reader.format() == "xbm" && !XbmComplete(bytes, width, height))
        return Corrupt("XBM");
    QImage image = reader.read();
    if (image.isNull())
        return Corrupt(reader.errorString().toStdString());
    if (auto size = CheckSize(image.width(), image.height()); !size)
        return size.error();
    image.convertTo(QImage::Format_ARGB32);
    if (image.isNull())
        return OutOfMemory();
    // Qt's 0xAARRGGBB is our pixel: kept or composited in place, the image becomes the
    // bitmap without a second copy of the largest picture.
    const int w = image.width(), h = image.height();
    auto owner = std::make_shared<QImage>(std::move(image));
    auto* first = reinterpret_cast<gdi::Pixel*>(owner->bits());
    if (!first || owner->bytesPerLine() != qsizetype(w) * 4)
        return OutOfMemory();
    auto pixels = gdi::Bitmap::Adopt(std::move(owner), first, w, h);
    if (!pixels)
        return pixels.error();
    FinishAlpha(pixels.value(), options);
    return MakeUpright(std::move(pixels.value()), 1, w, h);
}

}  // namespace codecs::decode
