#pragma once

#include "core/result.h"

namespace codecs {

// libtiff, with the codecs it brings (LERC, JBIG, LZMA, Deflate), is loaded by the first TIFF
// read or written rather than at every start, a converter of one JPEG too. The program calls
// libtiff's functions by their own names, which tiff_library.cpp defines: each hands the call
// to the loaded library. A function of libtiff's that the codecs start to call is added there.
//
// Loads the library once for the process; the loader's reason when it or one of the functions
// is missing. A decode or encode asks first, so that it can say why it cannot go on.
core::Status LoadLibtiff();

}  // namespace codecs
