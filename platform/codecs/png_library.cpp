/*
 * Defines the libspng functions the program uses and passes each call on to libspng.so.0, so code
 * written against <spng.h> needs no link to the library. The wrappers and LoadLibspng() share the
 * one LibraryOnDemand held by Libspng(). A decode calls LoadLibspng() first, because a wrapper can
 * report only a failure value, not the loader's reason.
 */
#include "platform/codecs/png_library.h"

#include <spng.h>

#include "platform/codecs/library_on_demand.h"

namespace codecs {

namespace {

// The library is opened by a fixed name, so the linker never compares it with these headers. The
// build stops here if the headers move to another major version while the name stays.
static_assert(SPNG_VERSION_MAJOR == 0, "libspng 0.x has the soname libspng.so.0");

// The static is built on the first call, once even if several threads arrive together. A new
// wrapper below needs its name in this list too, so that the status covers it.
const LibraryOnDemand& Libspng() {
    static const LibraryOnDemand library(
        "libspng.so.0",
        {"spng_ctx_free", "spng_ctx_new", "spng_decode_image", "spng_decode_row", "spng_get_exif",
         "spng_get_iccp", "spng_get_ihdr", "spng_get_row_info", "spng_get_trns",
         "spng_set_chunk_limits", "spng_set_crc_action", "spng_set_image_limits",
         "spng_set_png_buffer", "spng_set_png_stream", "spng_strerror"});
    return library;
}

}  // namespace

core::Status LoadLibspng() {
    return Libspng().status();
}

}  // namespace codecs

// libspng's own answer for a call it cannot take.
#define UZH_SPNG_CALL(name, ...) \
    UZH_CALL_ON_DEMAND(codecs::Libspng(), name, SPNG_EINTERNAL, __VA_ARGS__)

extern "C" {

void spng_ctx_free(spng_ctx* context) {
    UZH_CALL_ON_DEMAND(codecs::Libspng(), spng_ctx_free, void(), context);
}

spng_ctx* spng_ctx_new(int flags) {
    UZH_CALL_ON_DEMAND(codecs::Libspng(), spng_ctx_new, nullptr, flags);
}

int spng_decode_image(spng_ctx* context, void* out, size_t length, int format, int flags) {
    UZH_SPNG_CALL(spng_decode_image, context, out, length, format, flags);
}

// SPNG_EINTERNAL is neither success nor SPNG_EOI, so a loop over rows ends in an error and does
// not take the picture for finished.
int spng_decode_row(spng_ctx* context, void* out, size_t length) {
    UZH_SPNG_CALL(spng_decode_row, context, out, length);
}

int spng_get_exif(spng_ctx* context, struct spng_exif* exif) {
    UZH_SPNG_CALL(spng_get_exif, context, exif);
}

int spng_get_iccp(spng_ctx* context, struct spng_iccp* iccp) {
    UZH_SPNG_CALL(spng_get_iccp, context, iccp);
}

int spng_get_ihdr(spng_ctx* context, struct spng_ihdr* header) {
    UZH_SPNG_CALL(spng_get_ihdr, context, header);
}

int spng_get_row_info(spng_ctx* context, struct spng_row_info* info) {
    UZH_SPNG_CALL(spng_get_row_info, context, info);
}

int spng_get_trns(spng_ctx* context, struct spng_trns* trns) {
    UZH_SPNG_CALL(spng_get_trns, context, trns);
}

int spng_set_chunk_limits(spng_ctx* context, size_t chunk_size, size_t cache_size) {
    UZH_SPNG_CALL(spng_set_chunk_limits, context, chunk_size, cache_size);
}

int spng_set_crc_action(spng_ctx* context, int critical, int ancillary) {
    UZH_SPNG_CALL(spng_set_crc_action, context, critical, ancillary);
}

int spng_set_image_limits(spng_ctx* context, uint32_t width, uint32_t height) {
    UZH_SPNG_CALL(spng_set_image_limits, context, width, height);
}

int spng_set_png_buffer(spng_ctx* context, const void* buffer, size_t size) {
    UZH_SPNG_CALL(spng_set_png_buffer, context, buffer, size);
}

int spng_set_png_stream(spng_ctx* context, spng_rw_fn* read, void* user) {
    UZH_SPNG_CALL(spng_set_png_stream, context, read, user);
}

// Returns text where the others return a code. The fallback is a literal, the same for every
// error, so a caller has something to print and nothing to free.
const char* spng_strerror(int error) {
    UZH_CALL_ON_DEMAND(codecs::Libspng(), spng_strerror, "libspng не загружена", error);
}

}  // extern "C"
