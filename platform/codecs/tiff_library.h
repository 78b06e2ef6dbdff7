#pragma once

#include "core/result.h"

namespace codecs {

// libtiff, with the codecs it brings (LERC, JBIG, Deflate), loaded by the first TIFF read or
// written (see library_on_demand.h); the loader's reason when it or one of its functions is
// missing. A decode or encode asks first, so that it can say why it cannot go on.
core::Status LoadLibtiff();

}  // namespace codecs
