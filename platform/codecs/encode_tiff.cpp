#include <tiffio.h>

#include <algorithm>
#include <memory>

#include "platform/codecs/encode_formats.h"
#include "platform/codecs/encode_rows.h"
#include "platform/codecs/encode_tiff_sink.h"

namespace codecs::encode {

namespace {

// Differencing before LZW takes a photo of 800 × 600 from 1.44 MB (LZW alone gains
// nothing on grain) to 616 KB in the same time; see bench/micro_encoders.cpp.
constexpr bool kDefaultPredictor = true;
// LZW restarts its table every few kilobytes anyway, so larger strips gain nothing.
constexpr std::size_t kStripBytes = 64 * 1024;

struct TiffCloser {
    void operator()(TIFF* tiff) const noexcept { TIFFClose(tiff); }
};
using TiffWriter = std::unique_ptr<TIFF, TiffCloser>;

core::Error TiffFailure(const TiffSink& sink) {
    if (sink.out_of_memory)
        return core::Fail("Не удалось записать TIFF: не хватило памяти");
    return core::Fail("Не удалось записать TIFF: " +
                      (sink.error.empty() ? std::string("ошибка библиотеки") : sink.error));
}

bool SetTags(TIFF* tiff, gdi::ConstBitmapView pixels, bool predictor) {
    const std::size_t row_bytes = std::size_t(pixels.width) * 3;
    const auto rows_per_strip =
        std::uint32_t(std::clamp<std::size_t>(kStripBytes / row_bytes, 1, pixels.height));
    return TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(pixels.width)) &&
           TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(pixels.height)) &&
           TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) &&
           TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3) &&
           TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
           TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
           TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
           TIFFSetField(tiff, TIFFTAG_PREDICTOR,
                        predictor ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE) &&
           TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows_per_strip) &&
           TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 96.0) &&
           TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 96.0) &&
           TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
}

}  // namespace

core::Result<Bytes> TiffWith(gdi::ConstBitmapView pixels, bool predictor) {
    TiffSink sink;
    TiffWriter tiff(OpenTiffSink(sink));
    if (!tiff || !SetTags(tiff.get(), pixels, predictor))
        return TiffFailure(sink);
    // libtiff may change a row in place while it encodes, so each is converted afresh.
    Bytes row(std::size_t(pixels.width) * 3);
    for (int y = 0; y < pixels.height; ++y) {
        RowToRgb(RowOf(pixels, y), row.data());
        if (TIFFWriteScanline(tiff.get(), row.data(), std::uint32_t(y), 0) != 1)
            return TiffFailure(sink);
    }
    // Closing cannot report a failure, so the last strip and the directory are flushed
    // here, where it can.
    if (TIFFFlush(tiff.get()) != 1 || sink.out_of_memory || !sink.error.empty())
        return TiffFailure(sink);
    tiff.reset();
    return std::move(sink.bytes);
}

core::Result<Bytes> Tiff(gdi::ConstBitmapView pixels) {
    return TiffWith(pixels, kDefaultPredictor);
}

}  // namespace codecs::encode
