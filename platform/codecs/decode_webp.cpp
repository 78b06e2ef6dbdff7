/*
 * Decodes a WebP file, still or animated, into one upright bitmap. Webp runs the steps in order:
 * load the library, read the header, check the size before allocating, decode, convert colour by
 * the embedded profile, finish alpha, and turn by the EXIF orientation. Stills and an animation's
 * first frame share DecodeInto, which writes straight into the bitmap's memory. The helpers that
 * need the container each open a demuxer over the same input bytes; a demuxer refers to them
 * without owning them, so they must stay valid until Webp returns.
 */
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "platform/codecs/decode_colour.h"
#include "platform/codecs/decode_formats.h"
#include "platform/codecs/decode_orientation.h"
#include "platform/codecs/decode_support.h"
#include "platform/codecs/webp_library.h"

namespace codecs::decode {

namespace {

// WebPDemux hands over ownership, and the early returns below would leak the demuxer without this.
struct DemuxDelete {
    void operator()(WebPDemuxer* demux) const noexcept { WebPDemuxDelete(demux); }
};

// A status without a case gives an empty text. VP8_STATUS_UNSUPPORTED_FEATURE is one, and Webp
// answers it separately when the header reports it.
const char* StatusName(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY:
            return "VP8_STATUS_OUT_OF_MEMORY";
        case VP8_STATUS_INVALID_PARAM:
            return "VP8_STATUS_INVALID_PARAM";
        case VP8_STATUS_BITSTREAM_ERROR:
            return "VP8_STATUS_BITSTREAM_ERROR";
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return "VP8_STATUS_NOT_ENOUGH_DATA";
        default:
            return "";
    }
}

// Returns 1, the EXIF value for an upright picture, when the demuxer refuses the file, the flag is
// unset or the chunk is missing, so bad metadata does not fail the decode.
int OrientationOf(const WebPData& data) {
    std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemux(&data));
    if (!demux || !(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG))
        return 1;
    WebPChunkIterator chunk{};
    if (!WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk))
        return 1;
    // Read before the iterator is released, and the release comes before the demuxer is deleted at
    // the end of the scope.
    const int orientation = ExifOrientation({chunk.chunk.bytes, chunk.chunk.size});
    WebPDemuxReleaseChunkIterator(&chunk);
    return orientation;
}

// Without a profile the result is a default-constructed converter, and Webp calls Convert on it
// just the same.
SrgbConverter ConverterFor(const WebPData& data) {
    std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemux(&data));
    if (!demux || !(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG))
        return {};
    WebPChunkIterator chunk{};
    if (!WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk))
        return {};
    // The layout names the byte order that MODE_BGRA produces in DecodeInto, so the two must
    // change together.
    SrgbConverter converter =
        SrgbConverter::FromIcc({chunk.chunk.bytes, chunk.chunk.size}, PixelLayout::Bgra);
    WebPDemuxReleaseChunkIterator(&chunk);
    return converter;
}

// Decodes a still (or one frame's payload) as B, G, R, A into memory of `size` bytes at
// `out`, rows `stride` bytes apart; libwebp's status names the fault.
core::Status DecodeInto(Bytes bitstream, std::uint8_t* out, std::size_t size, std::size_t stride) {
    WebPDecoderConfig config{};
    // Fails when the library's decoder ABI does not match the headers this was built with.
    if (!WebPInitDecoderConfig(&config))
        return Corrupt("WebPInitDecoderConfig");
    config.output.colorspace = MODE_BGRA;
    // Makes libwebp write into `out` and check `size` and `stride` against the picture's
    // dimensions instead of allocating a buffer.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out;
    config.output.u.RGBA.stride = int(stride);
    config.output.u.RGBA.size = size;
    const VP8StatusCode status = WebPDecode(bitstream.data(), bitstream.size(), &config);
    WebPFreeDecBuffer(&config.output);  // external memory: frees nothing of ours
    if (status != VP8_STATUS_OK)
        return Corrupt(StatusName(status));
    return core::Status::Ok();
}

// The iterator itself lives on the stack; this releases what it holds and frees no memory of the
// iterator's own.
struct FrameRelease {
    void operator()(WebPIterator* frame) const noexcept { WebPDemuxReleaseIterator(frame); }
};

// An animation's first frame on its canvas. libwebp's animation decoder would hold two
// canvases of its own beside ours; the first frame needs neither, as it meets only the
// canvas's transparent start: it is decoded straight into its place in `pixels`.
core::Status DecodeFirstFrame(const WebPData& data, gdi::Bitmap& pixels) {
    std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemux(&data));
    if (!demux)
        return Corrupt("WebPDemux");
    // The bounds check below measures frame offsets, which are relative to the canvas, against
    // `pixels`, so the two sizes must agree.
    if (int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH)) != pixels.width() ||
        int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT)) != pixels.height())
        return Corrupt("canvas size");
    WebPIterator frame{};
    // Frames count from 1; 0 would ask for the last one.
    if (!WebPDemuxGetFrame(demux.get(), 1, &frame))
        return Corrupt("no frame");
    // Declared after `demux`, so it is released first.
    const std::unique_ptr<WebPIterator, FrameRelease> frame_owner(&frame);
    if (frame.x_offset < 0 || frame.y_offset < 0 || frame.width < 1 || frame.height < 1 ||
        frame.x_offset + frame.width > pixels.width() ||
        frame.y_offset + frame.height > pixels.height())
        return Corrupt("frame outside the canvas");
    if (auto filled =
            CheckFilled(pixels.width(), pixels.height(), std::int64_t(frame.width) * frame.height);
        !filled)
        return filled;
    // A frame smaller than the canvas leaves the rest unwritten, so those pixels need a value of
    // their own.
    pixels.Fill(0);  // transparent
    const gdi::BitmapView view = pixels.view();
    const std::size_t stride = std::size_t(view.stride) * 4;
    auto* at = reinterpret_cast<std::uint8_t*>(view.row(frame.y_offset) + frame.x_offset);
    // The last row ends with its pixels, not with a full stride: on a stride of 400 bytes a 10 × 3
    // frame spans 2 × 400 + 40 = 840. Three full strides, counted from a frame set in from the
    // left at the canvas's bottom, would run past the bitmap.
    const std::size_t size = stride * std::size_t(frame.height - 1) + std::size_t(frame.width) * 4;
    return DecodeInto({frame.fragment.bytes, frame.fragment.size}, at, size, stride);
}

}  // namespace

core::Result<Picture> Webp(Bytes bytes, const DecodeOptions& options) {
    if (const core::Status loaded = LoadLibwebp(); !loaded)
        return core::Fail(loaded.code(), "WebP не прочитать: " + loaded.reason());
    WebPBitstreamFeatures features{};
    const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
    if (status == VP8_STATUS_UNSUPPORTED_FEATURE)
        return Unsupported("WebP");
    if (status != VP8_STATUS_OK)
        return Corrupt(StatusName(status));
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
        if (auto decoded = DecodeInto(bytes, reinterpret_cast<std::uint8_t*>(view.pixels),
                                      stride * std::size_t(view.height), stride);
            !decoded)
            return decoded.error();
    }
    // The profile is applied to the colours as decoded, which MODE_BGRA leaves unmultiplied by
    // alpha, so it comes before FinishAlpha.
    ConverterFor(data).Convert(pixels->view());
    FinishAlpha(pixels.value(), options);
    // The orientation is read from the input bytes, so handing over the bitmap in the same call
    // does not disturb it. The width and height are those of the header, before any turn.
    return MakeUpright(std::move(pixels.value()), OrientationOf(data), features.width,
                       features.height);
}

}  // namespace codecs::decode
