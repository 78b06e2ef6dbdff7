#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "platform/codecs/decode_colour.h"
#include "platform/codecs/decode_formats.h"
#include "platform/codecs/decode_orientation.h"
#include "platform/codecs/decode_support.h"

namespace codecs::decode {

namespace {

struct DemuxDelete {
    void operator()(WebPDemuxer* demux) const noexcept { WebPDemuxDelete(demux); }
};
struct AnimDecoderDelete {
    void operator()(WebPAnimDecoder* decoder) const noexcept { WebPAnimDecoderDelete(decoder); }
};

int OrientationOf(const WebPData& data) {
    std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemux(&data));
    if (!demux || !(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG))
        return 1;
    WebPChunkIterator chunk{};
    if (!WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk))
        return 1;
    const int orientation = ExifOrientation({chunk.chunk.bytes, chunk.chunk.size});
    WebPDemuxReleaseChunkIterator(&chunk);
    return orientation;
}

SrgbConverter ConverterFor(const WebPData& data) {
    std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemux(&data));
    if (!demux || !(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG))
        return {};
    WebPChunkIterator chunk{};
    if (!WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk))
        return {};
    SrgbConverter converter =
        SrgbConverter::FromIcc({chunk.chunk.bytes, chunk.chunk.size}, PixelLayout::Bgra);
    WebPDemuxReleaseChunkIterator(&chunk);
    return converter;
}

// An animation's first frame, composed on its canvas by libwebp.
core::Status DecodeFirstFrame(const WebPData& data, gdi::Bitmap& pixels) {
    WebPAnimDecoderOptions options{};
    if (!WebPAnimDecoderOptionsInit(&options))
        return Corrupt();
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDelete> decoder(
        WebPAnimDecoderNew(&data, &options));
    if (!decoder)
        return Corrupt();
    WebPAnimInfo info{};
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info) || int(info.canvas_width) != pixels.width() ||
        int(info.canvas_height) != pixels.height())
        return Corrupt();
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || !frame)
        return Corrupt();
    const std::size_t row_bytes = std::size_t(pixels.width()) * 4;
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(pixels.row(y), frame + row_bytes * std::size_t(y), row_bytes);
    return core::Status::Ok();
}

}  // namespace

core::Result<Picture> Webp(Bytes bytes, const DecodeOptions& options) {
    WebPBitstreamFeatures features{};
    const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
    if (status == VP8_STATUS_UNSUPPORTED_FEATURE)
        return Unsupported("WebP");
    if (status != VP8_STATUS_OK)
        return Corrupt();
    if (auto size = CheckSize(features.width, features.height); !size)
        return size.error();
    auto pixels = gdi::Bitmap::Create(features.width, features.height);
    if (!pixels)
        return pixels.error();

    const WebPData data{bytes.data(), bytes.size()};
    if (features.has_animation) {
        if (auto decoded = DecodeFirstFrame(data, pixels.value()); !decoded)
            return decoded.error();
    } else {
        // B, G, R, A in memory is our pixel layout with alpha in the top byte.
        const gdi::BitmapView view = pixels->view();
        const std::size_t stride = std::size_t(view.stride) * 4;
        if (!WebPDecodeBGRAInto(bytes.data(), bytes.size(),
                                reinterpret_cast<std::uint8_t*>(view.pixels),
                                stride * std::size_t(view.height), int(stride)))
            return Corrupt();
    }
    ConverterFor(data).Convert(pixels->view());
    CompositeInPlace(pixels->view(), options.background);
    return MakeUpright(std::move(pixels.value()), OrientationOf(data), features.width,
                       features.height);
}

}  // namespace codecs::decode
