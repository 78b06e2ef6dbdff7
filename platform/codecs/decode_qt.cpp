#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <cstdlib>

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

}  // namespace

core::Result<Picture> WithQt(Bytes bytes, const DecodeOptions& options) {
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    qsizetype(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return NotAPicture();
    // No format name: Qt picks the reader from the content.
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kQtAllocationLimitMb);
    if (!reader.canRead())
        return NotAPicture();
    if (OursToRefuse(reader.format()))
        return Corrupt();
    // A top-down BMP announces a negative height; unknown sides are -1.
    const QSize announced = reader.size();
    const std::int64_t width = std::abs(announced.width());
    const std::int64_t height = std::abs(announced.height());
    if (width > 1 || height > 1) {
        if (auto size = CheckSize(width, height); !size)
            return size.error();
        // Qt fills what a cut-short file lacks, so a 56-byte BMP header alone came out as a
        // 71-megapixel picture. No format left to Qt packs more pixels into a byte than
        // RLE's skips do (255 × 255 pixels in 4 bytes); more is a header without its data.
        if (width * height > std::int64_t(bytes.size()) * kMaxPixelsPerByte)
            return Corrupt();
    }

    // One read only: for some formats canRead() stays true after the last image.
    QImage image = reader.read();
    if (image.isNull())
        return Corrupt();
    if (auto size = CheckSize(image.width(), image.height()); !size)
        return size.error();
    image.convertTo(QImage::Format_ARGB32);
    if (image.isNull())
        return core::Fail("Не хватает памяти, чтобы прочитать рисунок");

    auto pixels = gdi::Bitmap::Create(image.width(), image.height());
    if (!pixels)
        return pixels.error();
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        gdi::Pixel* out = pixels->row(y);
        for (int x = 0; x < image.width(); ++x)
            out[x] =
                Over(qRed(in[x]), qGreen(in[x]), qBlue(in[x]), qAlpha(in[x]), options.background);
    }
    return MakeUpright(std::move(pixels.value()), 1, image.width(), image.height());
}

}  // namespace codecs::decode
