#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/codecs/encode_bands.h"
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
// Strips compressed as one piece of work: 1 MiB of rows.
constexpr int kStripsPerBand = 16;

struct TiffCloser {
    void operator()(TIFF* tiff) const noexcept { TIFFClose(tiff); }
};
using TiffWriter = std::unique_ptr<TIFF, TiffCloser>;

core::Error TiffFailure(const TiffSink& sink) {
    if (sink.refused)
        return SinkRefused();
    if (sink.out_of_memory)
        return core::Fail(core::Failure::OutOfMemory,
                          "Не удалось записать TIFF: не хватило памяти");
    return core::Fail(core::Failure::LibraryError,
                      "Не удалось записать TIFF: " +
                          (sink.error.empty() ? std::string("ошибка библиотеки") : sink.error));
}

struct Layout {
    int width = 0;
    int height = 0;
    int rows_per_strip = 1;
    bool predictor = true;
    bool alpha = false;  // a fourth sample, straight (unassociated) alpha

    int samples() const { return alpha ? 4 : 3; }
};

bool SetUnassociatedAlpha(TIFF* tiff) {
    const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    return TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
}

bool SetTags(TIFF* tiff, const Layout& layout) {
    return TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(layout.width)) &&
           TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(layout.height)) &&
           TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) &&
           TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples()) &&
           (!layout.alpha || SetUnassociatedAlpha(tiff)) &&
           TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
           TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
           TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
           TIFFSetField(tiff, TIFFTAG_PREDICTOR,
                        layout.predictor ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE) &&
           TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(layout.rows_per_strip)) &&
           TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 96.0) &&
           TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 96.0) &&
           TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
}

// The little file the band's strips were compressed into, and where each strip lies in it.
struct StripBand {
    Bytes bytes;
    std::vector<std::uint64_t> offsets;
    std::vector<std::uint64_t> sizes;
    std::string error;  // empty when the band is done
};

// Each strip is compressed on its own, predictor and LZW table alike, so a band of strips
// is written into a little TIFF of its own in memory, and its strips are lifted out of it
// unchanged, as the whole file would have had them.
struct TiffJob {
    gdi::ConstBitmapView pixels;
    Layout layout;
    std::vector<StripBand>* out;

    void operator()(int index) const {
        StripBand& band = (*out)[std::size_t(index)];
        const int first_row = index * kStripsPerBand * layout.rows_per_strip;
        const int end_row =
            std::min(pixels.height, first_row + kStripsPerBand * layout.rows_per_strip);
        Layout part = layout;
        part.height = end_row - first_row;
        TiffSink sink;
        // LZW codes noise into at most half as much again; room that is not written costs
        // only address space, where growing would hold the strips twice for a moment.
        const std::size_t row_bytes = std::size_t(pixels.width) * std::size_t(layout.samples());
        sink.bytes.reserve(row_bytes * std::size_t(part.height) * 3 / 2 + 8192);
        TiffWriter scratch(OpenTiffSink(sink));
        if (!scratch || !SetTags(scratch.get(), part)) {
            band.error = core::TextOf(TiffFailure(sink));
            return;
        }
        // libtiff may change the rows in place while it encodes, so each strip is
        // converted afresh.
        Bytes rows(row_bytes * std::size_t(layout.rows_per_strip));
        const int strips = (part.height + layout.rows_per_strip - 1) / layout.rows_per_strip;
        for (int strip = 0; strip < strips; ++strip) {
            const int top = first_row + strip * layout.rows_per_strip;
            const int count = std::min(layout.rows_per_strip, end_row - top);
            for (int y = 0; y < count; ++y)
                (layout.alpha ? RowToRgba : RowToRgb)(RowOf(pixels, top + y),
                                                      rows.data() + std::size_t(y) * row_bytes);
            const auto size = tmsize_t(std::size_t(count) * row_bytes);
            if (TIFFWriteEncodedStrip(scratch.get(), std::uint32_t(strip), rows.data(), size) !=
                size) {
                band.error = core::TextOf(TiffFailure(sink));
                return;
            }
        }
        std::uint64_t* offsets = nullptr;
        std::uint64_t* sizes = nullptr;
        if (TIFFGetField(scratch.get(), TIFFTAG_STRIPOFFSETS, &offsets) != 1 ||
            TIFFGetField(scratch.get(), TIFFTAG_STRIPBYTECOUNTS, &sizes) != 1 ||
            offsets == nullptr || sizes == nullptr) {
            band.error = "не удалось найти сжатые полосы";
            return;
        }
        for (int strip = 0; strip < strips; ++strip) {
            if (offsets[strip] + sizes[strip] > sink.bytes.size()) {
                band.error = "сжатая полоса вне файла";
                return;
            }
        }
        band.offsets.assign(offsets, offsets + strips);
        band.sizes.assign(sizes, sizes + strips);
        scratch.reset();
        band.bytes = std::move(sink.bytes);
    }
};

}  // namespace

core::Status TiffWith(gdi::ConstBitmapView pixels, bool predictor, Sink& out) {
    // Opaque pictures stay 24-bit RGB.
    const bool alpha = gdi::HasTransparency(pixels);
    const std::size_t row_bytes = std::size_t(pixels.width) * (alpha ? 4 : 3);
    const Layout layout{
        pixels.width, pixels.height,
        int(std::clamp<std::size_t>(kStripBytes / row_bytes, 1, std::size_t(pixels.height))),
        predictor, alpha};
    const int strips = (pixels.height + layout.rows_per_strip - 1) / layout.rows_per_strip;
    const int band_count = (strips + kStripsPerBand - 1) / kStripsPerBand;
    TiffSink sink;
    sink.out = &out;
    TiffWriter tiff(OpenTiffSink(sink));
    if (!tiff || !SetTags(tiff.get(), layout))
        return TiffFailure(sink);

    std::vector<StripBand> bands(static_cast<std::size_t>(band_count));
    TiffJob job{pixels, layout, &bands};
    // Each band's strips go into the file, in order, as soon as they and all before them
    // are done, and are freed on the way.
    bool written = true;
    std::uint32_t strip = 0;
    auto deliver = [&](int index) {
        StripBand& band = bands[std::size_t(index)];
        for (std::size_t i = 0; i < band.sizes.size(); ++i) {
            if (!written || !band.error.empty())
                break;
            const auto size = tmsize_t(band.sizes[i]);
            written = TIFFWriteRawStrip(tiff.get(), strip++, band.bytes.data() + band.offsets[i],
                                        size) == size;
        }
        Bytes().swap(band.bytes);
    };
    if (!RunBandsInOrder(band_count, job, deliver))
        return core::Fail(core::Failure::OutOfMemory,
                          "Не удалось записать TIFF: не хватило памяти");
    for (const StripBand& band : bands)
        if (!band.error.empty())
            return core::Fail(core::Failure::LibraryError,
                              "Не удалось записать TIFF: " + band.error);
    if (!written)
        return TiffFailure(sink);
    // Closing cannot report a failure, so the directory is flushed here, where it can.
    if (TIFFFlush(tiff.get()) != 1 || sink.out_of_memory || sink.refused || !sink.error.empty())
        return TiffFailure(sink);
    return core::Status::Ok();
}

core::Status Tiff(gdi::ConstBitmapView pixels, Sink& out) {
    return TiffWith(pixels, kDefaultPredictor, out);
}

}  // namespace codecs::encode
