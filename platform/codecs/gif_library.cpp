/*
 * Defines giflib's decoding functions under their own names and signatures, so code written
 * against gif_lib.h calls them as usual while each call is forwarded to a library opened at run
 * time. All of them share one LibraryOnDemand object, and LoadGiflib reports its status so that a
 * caller can learn why giflib is unavailable.
 */
#include "platform/codecs/gif_library.h"

#include <gif_lib.h>

#include "platform/codecs/library_on_demand.h"

namespace codecs {

namespace {

// Ties the headers to the soname below: building against another major version stops here instead
// of calling functions through mismatched declarations.
static_assert(GIFLIB_MAJOR == 5, "giflib 5 has the soname libgif.so.7");

const LibraryOnDemand& Giflib() {
    // Constructed at the first call and shared from then on. The names match the functions defined
    // below one for one.
    static const LibraryOnDemand library(
        "libgif.so.7",
        {"DGifCloseFile", "DGifExtensionToGCB", "DGifGetExtension", "DGifGetExtensionNext",
         "DGifGetImageDesc", "DGifGetLine", "DGifGetRecordType", "DGifOpen", "GifErrorString"});
    return library;
}

}  // namespace

core::Status LoadGiflib() {
    return Giflib().status();
}

}  // namespace codecs

extern "C" {

GifFileType* DGifOpen(void* user, InputFunc read, int* error) {
    UZH_CALL_ON_DEMAND(codecs::Giflib(), DGifOpen, nullptr, user, read, error);
}

// GIF_ERROR is giflib's own failure result, so callers need no separate check for a missing
// library.
int DGifCloseFile(GifFileType* file, int* error) {
    UZH_CALL_ON_DEMAND(codecs::Giflib(), DGifCloseFile, GIF_ERROR, file, error);
}

int DGifGetRecordType(GifFileType* file, GifRecordType* type) {
    UZH_CALL_ON_DEMAND(codecs::Giflib(), DGifGetRecordType, GIF_ERROR, file, type);
}

int DGifGetImageDesc(GifFileType* file) {
    UZH_CALL_ON_DEMAND(codecs::Giflib(), DGifGetImageDesc, GIF_ERROR, file);
}

int DGifGetLine(GifFileType* file, GifPixelType* line, int length) {
    UZH_CALL_ON_DEMAND(codecs::Giflib(), DGifGetLine, GIF_ERROR, file, line, length);
}

int DGifGetExtension(GifFileType* file, int* code, GifByteType** extension) {
    UZH_CALL_ON_DEMAND(codecs::Giflib(), DGifGetExtension, GIF_ERROR, file, code, extension);
}

int DGifGetExtensionNext(GifFileType* file, GifByteType** extension) {
    UZH_CALL_ON_DEMAND(codecs::Giflib(), DGifGetExtensionNext, GIF_ERROR, file, extension);
}

int DGifExtensionToGCB(const size_t length, const GifByteType* extension,
                       GraphicsControlBlock* block) {
    UZH_CALL_ON_DEMAND(codecs::Giflib(), DGifExtensionToGCB, GIF_ERROR, length, extension, block);
}

const char* GifErrorString(int error) {
    UZH_CALL_ON_DEMAND(codecs::Giflib(), GifErrorString, nullptr, error);
}

}  // extern "C"
