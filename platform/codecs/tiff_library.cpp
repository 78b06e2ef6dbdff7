/*
 * Defines the libtiff functions the program uses and passes each call on to libtiff.so.6, so code
 * written against <tiffio.h> needs no link to the library. The wrappers and LoadLibtiff() share
 * the one LibraryOnDemand held by Libtiff(). Calls with a fixed argument list go straight through
 * the macro, while the variadic field functions first pack their arguments into a va_list. If the
 * library cannot be used, each wrapper answers with a failure value of its own, which does not say
 * why; a reader or writer therefore calls LoadLibtiff() before anything else.
 */
#include "platform/codecs/tiff_library.h"

#include <tiffio.h>

#include <cstdarg>

#include "platform/codecs/library_on_demand.h"

namespace codecs {

namespace {

// The name opened below is fixed, and no linker compares the library with these headers. Headers
// of another major version stop the build here, so that the name gets changed along with them.
static_assert(TIFFLIB_MAJOR_VERSION == 4, "libtiff 4 has the soname libtiff.so.6");

// Built once, on the first call, even when threads race for it. TIFFGetField,
// TIFFGetFieldDefaulted and TIFFSetField are not listed because their wrappers need only the
// va_list forms. A new wrapper that calls the library itself needs its name here.
const LibraryOnDemand& Libtiff() {
    static const LibraryOnDemand library("libtiff.so.6", {"TIFFClientOpenExt",
                                                          "TIFFClose",
                                                          "TIFFFlush",
                                                          "TIFFGetStrileByteCount",
                                                          "TIFFGetStrileOffset",
                                                          "TIFFIsTiled",
                                                          "TIFFNumberOfStrips",
                                                          "TIFFNumberOfTiles",
                                                          "TIFFOpenOptionsAlloc",
                                                          "TIFFOpenOptionsFree",
                                                          "TIFFOpenOptionsSetErrorHandlerExtR",
                                                          "TIFFOpenOptionsSetMaxSingleMemAlloc",
                                                          "TIFFOpenOptionsSetWarningHandlerExtR",
                                                          "TIFFRGBAImageBegin",
                                                          "TIFFRGBAImageEnd",
                                                          "TIFFRGBAImageGet",
                                                          "TIFFRGBAImageOK",
                                                          "TIFFReadDirectory",
                                                          "TIFFReadScanline",
                                                          "TIFFScanlineSize",
                                                          "TIFFSetErrorHandler",
                                                          "TIFFSetWarningHandler",
                                                          "TIFFVGetField",
                                                          "TIFFVGetFieldDefaulted",
                                                          "TIFFVSetField",
                                                          "TIFFWriteEncodedStrip",
                                                          "TIFFWriteRawStrip"});
    return library;
}

}  // namespace

core::Status LoadLibtiff() {
    return Libtiff().status();
}

}  // namespace codecs

// `failed` is chosen for each function to match how libtiff itself reports failure: null, 0 or -1,
// and void() where nothing is returned.
#define UZH_TIFF_CALL(name, failed, ...) \
    UZH_CALL_ON_DEMAND(codecs::Libtiff(), name, failed, __VA_ARGS__)

extern "C" {

// Null is also libtiff's own answer when a file cannot be opened, so callers need one check for
// both cases.
TIFF* TIFFClientOpenExt(const char* name, const char* mode, thandle_t handle,
                        TIFFReadWriteProc read, TIFFReadWriteProc write, TIFFSeekProc seek,
                        TIFFCloseProc close, TIFFSizeProc size, TIFFMapFileProc map,
                        TIFFUnmapFileProc unmap, TIFFOpenOptions* options) {
    UZH_TIFF_CALL(TIFFClientOpenExt, nullptr, name, mode, handle, read, write, seek, close, size,
                  map, unmap, options);
}

void TIFFClose(TIFF* tif) {
    UZH_TIFF_CALL(TIFFClose, void(), tif);
}

int TIFFFlush(TIFF* tif) {
    UZH_TIFF_CALL(TIFFFlush, 0, tif);
}

// The variadic functions hand their arguments to the va_list forms below.
int TIFFGetField(TIFF* tif, uint32_t tag, ...) {
    // An ellipsis cannot be passed on as it is to another function, hence the va_list. `tag` is
    // named in va_start because it is the last parameter before the variable ones.
    va_list arguments;
    va_start(arguments, tag);
    // The result is kept in a local so that va_end runs before the return. After this call
    // `arguments` has been consumed and may only be ended, not read again.
    const int got = TIFFVGetField(tif, tag, arguments);
    va_end(arguments);
    return got;
}

int TIFFGetFieldDefaulted(TIFF* tif, uint32_t tag, ...) {
    va_list arguments;
    va_start(arguments, tag);
    const int got = TIFFVGetFieldDefaulted(tif, tag, arguments);
    va_end(arguments);
    return got;
}

// The values must have the types libtiff expects for the tag. Nothing here converts them, and the
// compiler cannot check arguments behind an ellipsis.
int TIFFSetField(TIFF* tif, uint32_t tag, ...) {
    va_list arguments;
    va_start(arguments, tag);
    const int set = TIFFVSetField(tif, tag, arguments);
    va_end(arguments);
    return set;
}

// Zero means the tag was not found, so the caller's output variables are not to be relied on.
// TIFFGetField above ends up here too and returns the same zero.
int TIFFVGetField(TIFF* tif, uint32_t tag, va_list arguments) {
    UZH_TIFF_CALL(TIFFVGetField, 0, tif, tag, arguments);
}

int TIFFVGetFieldDefaulted(TIFF* tif, uint32_t tag, va_list arguments) {
    UZH_TIFF_CALL(TIFFVGetFieldDefaulted, 0, tif, tag, arguments);
}

int TIFFVSetField(TIFF* tif, uint32_t tag, va_list arguments) {
    UZH_TIFF_CALL(TIFFVSetField, 0, tif, tag, arguments);
}

uint64_t TIFFGetStrileByteCount(TIFF* tif, uint32_t strile) {
    UZH_TIFF_CALL(TIFFGetStrileByteCount, 0, tif, strile);
}

uint64_t TIFFGetStrileOffset(TIFF* tif, uint32_t strile) {
    UZH_TIFF_CALL(TIFFGetStrileOffset, 0, tif, strile);
}

// Zero reads as "in strips", the same as for a real file without tiles. TIFFNumberOfStrips then
// gives 0 as well, so a loop over the strips has nothing to do.
int TIFFIsTiled(TIFF* tif) {
    UZH_TIFF_CALL(TIFFIsTiled, 0, tif);
}

uint32_t TIFFNumberOfStrips(TIFF* tif) {
    UZH_TIFF_CALL(TIFFNumberOfStrips, 0, tif);
}

uint32_t TIFFNumberOfTiles(TIFF* tif) {
    UZH_TIFF_CALL(TIFFNumberOfTiles, 0, tif);
}

TIFFOpenOptions* TIFFOpenOptionsAlloc(void) {
    // With no arguments after nullptr, __VA_ARGS__ is empty and the shared macro is given an empty
    // last argument.
    UZH_TIFF_CALL(TIFFOpenOptionsAlloc, nullptr);
}

void TIFFOpenOptionsFree(TIFFOpenOptions* options) {
    UZH_TIFF_CALL(TIFFOpenOptionsFree, void(), options);
}

// The handler and `user_data` apply to files opened with these options, unlike TIFFSetErrorHandler
// below, which sets one handler for the whole process.
void TIFFOpenOptionsSetErrorHandlerExtR(TIFFOpenOptions* options, TIFFErrorHandlerExtR handler,
                                        void* user_data) {
    UZH_TIFF_CALL(TIFFOpenOptionsSetErrorHandlerExtR, void(), options, handler, user_data);
}

void TIFFOpenOptionsSetMaxSingleMemAlloc(TIFFOpenOptions* options, tmsize_t most) {
    UZH_TIFF_CALL(TIFFOpenOptionsSetMaxSingleMemAlloc, void(), options, most);
}

void TIFFOpenOptionsSetWarningHandlerExtR(TIFFOpenOptions* options, TIFFErrorHandlerExtR handler,
                                          void* user_data) {
    UZH_TIFF_CALL(TIFFOpenOptionsSetWarningHandlerExtR, void(), options, handler, user_data);
}

// After a zero the image has not been set up, so TIFFRGBAImageGet and TIFFRGBAImageEnd belong only
// after a successful begin.
int TIFFRGBAImageBegin(TIFFRGBAImage* image, TIFF* tif, int stop, char message[1024]) {
    UZH_TIFF_CALL(TIFFRGBAImageBegin, 0, image, tif, stop, message);
}

void TIFFRGBAImageEnd(TIFFRGBAImage* image) {
    UZH_TIFF_CALL(TIFFRGBAImageEnd, void(), image);
}

int TIFFRGBAImageGet(TIFFRGBAImage* image, uint32_t* raster, uint32_t width, uint32_t height) {
    UZH_TIFF_CALL(TIFFRGBAImageGet, 0, image, raster, width, height);
}

int TIFFRGBAImageOK(TIFF* tif, char message[1024]) {
    UZH_TIFF_CALL(TIFFRGBAImageOK, 0, tif, message);
}

// Zero is also the answer after the last directory, so a loop over pages simply ends. Only
// LoadLibtiff() tells the two cases apart.
int TIFFReadDirectory(TIFF* tif) {
    UZH_TIFF_CALL(TIFFReadDirectory, 0, tif);
}

// libtiff reports a failed scanline as -1 and a good one as 1, so the fallback follows that and
// not the 0 used by most wrappers here.
int TIFFReadScanline(TIFF* tif, void* buffer, uint32_t row, uint16_t sample) {
    UZH_TIFF_CALL(TIFFReadScanline, -1, tif, buffer, row, sample);
}

// A size of 0 means failure; it must be checked before a row buffer is made from it.
tmsize_t TIFFScanlineSize(TIFF* tif) {
    UZH_TIFF_CALL(TIFFScanlineSize, 0, tif);
}

// Returns the previous handler. Null can also mean that none was set, so the result cannot show
// whether the library was there.
TIFFErrorHandler TIFFSetErrorHandler(TIFFErrorHandler handler) {
    UZH_TIFF_CALL(TIFFSetErrorHandler, nullptr, handler);
}

TIFFErrorHandler TIFFSetWarningHandler(TIFFErrorHandler handler) {
    UZH_TIFF_CALL(TIFFSetWarningHandler, nullptr, handler);
}

// On success this is a count of bytes, so failure has to be negative; -1 is libtiff's own value
// for it.
tmsize_t TIFFWriteEncodedStrip(TIFF* tif, uint32_t strip, void* data, tmsize_t size) {
    UZH_TIFF_CALL(TIFFWriteEncodedStrip, -1, tif, strip, data, size);
}

tmsize_t TIFFWriteRawStrip(TIFF* tif, uint32_t strip, void* data, tmsize_t size) {
    UZH_TIFF_CALL(TIFFWriteRawStrip, -1, tif, strip, data, size);
}

}  // extern "C"
