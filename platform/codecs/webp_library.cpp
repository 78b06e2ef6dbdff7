/*
 * Defines the WebP functions the program uses and passes each call on to one of two libraries:
 * Decoder() holds libwebp, which turns a bitstream into pixels, and Demuxer() holds libwebpdemux,
 * which finds frames and chunks in the container. Each has its own load status, so one may work
 * while the other does not. LoadLibwebp() joins the two answers and is asked before a decode.
 */
#include "platform/codecs/webp_library.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include "platform/codecs/library_on_demand.h"

namespace codecs {

namespace {

// The functions ending in Internal are listed because the inline functions in WebP's headers, such
// as WebPGetFeatures, call them.
const LibraryOnDemand& Decoder() {
    static const LibraryOnDemand library(
        "libwebp.so.7", {"WebPDecode", "WebPFreeDecBuffer", "WebPGetFeaturesInternal",
                         "WebPInitDecoderConfigInternal"});
    return library;
}

const LibraryOnDemand& Demuxer() {
    static const LibraryOnDemand library(
        "libwebpdemux.so.2",
        {"WebPDemuxDelete", "WebPDemuxGetChunk", "WebPDemuxGetFrame", "WebPDemuxGetI",
         "WebPDemuxInternal", "WebPDemuxReleaseChunkIterator", "WebPDemuxReleaseIterator"});
    return library;
}

}  // namespace

// The decoder is asked first, and if it failed the demuxer is not asked at all: with both missing,
// the reason given is libwebp's.
core::Status LoadLibwebp() {
    if (!Decoder().status())
        return Decoder().status();
    return Demuxer().status();
}

}  // namespace codecs

extern "C" {

// VP8_STATUS_NOT_ENOUGH_DATA is also what a truncated file gives, so this code alone cannot show
// that the library is missing.
VP8StatusCode WebPDecode(const uint8_t* data, size_t size, WebPDecoderConfig* config) {
    UZH_CALL_ON_DEMAND(codecs::Decoder(), WebPDecode, VP8_STATUS_NOT_ENOUGH_DATA, data, size,
                       config);
}

void WebPFreeDecBuffer(WebPDecBuffer* buffer) {
    UZH_CALL_ON_DEMAND(codecs::Decoder(), WebPFreeDecBuffer, void(), buffer);
}

// `version` is the ABI number compiled in from the header. It goes through unchanged so that the
// library can refuse a caller built for an incompatible one.
VP8StatusCode WebPGetFeaturesInternal(const uint8_t* data, size_t size,
                                      WebPBitstreamFeatures* features, int version) {
    UZH_CALL_ON_DEMAND(codecs::Decoder(), WebPGetFeaturesInternal, VP8_STATUS_NOT_ENOUGH_DATA, data,
                       size, features, version);
}

int WebPInitDecoderConfigInternal(WebPDecoderConfig* config, int version) {
    UZH_CALL_ON_DEMAND(codecs::Decoder(), WebPInitDecoderConfigInternal, 0, config, version);
}

void WebPDemuxDelete(WebPDemuxer* demux) {
    UZH_CALL_ON_DEMAND(codecs::Demuxer(), WebPDemuxDelete, void(), demux);
}

int WebPDemuxGetChunk(const WebPDemuxer* demux, const char fourcc[4], int number,
                      WebPChunkIterator* chunk) {
    UZH_CALL_ON_DEMAND(codecs::Demuxer(), WebPDemuxGetChunk, 0, demux, fourcc, number, chunk);
}

int WebPDemuxGetFrame(const WebPDemuxer* demux, int number, WebPIterator* frame) {
    UZH_CALL_ON_DEMAND(codecs::Demuxer(), WebPDemuxGetFrame, 0, demux, number, frame);
}

// Zero stands for any feature asked for, so without the library the canvas measures 0 by 0 and has
// 0 frames.
uint32_t WebPDemuxGetI(const WebPDemuxer* demux, WebPFormatFeature feature) {
    UZH_CALL_ON_DEMAND(codecs::Demuxer(), WebPDemuxGetI, 0, demux, feature);
}

WebPDemuxer* WebPDemuxInternal(const WebPData* data, int partial, WebPDemuxState* state,
                               int version) {
    UZH_CALL_ON_DEMAND(codecs::Demuxer(), WebPDemuxInternal, nullptr, data, partial, state,
                       version);
}

void WebPDemuxReleaseChunkIterator(WebPChunkIterator* chunk) {
    UZH_CALL_ON_DEMAND(codecs::Demuxer(), WebPDemuxReleaseChunkIterator, void(), chunk);
}

void WebPDemuxReleaseIterator(WebPIterator* frame) {
    UZH_CALL_ON_DEMAND(codecs::Demuxer(), WebPDemuxReleaseIterator, void(), frame);
}

}  // extern "C"
