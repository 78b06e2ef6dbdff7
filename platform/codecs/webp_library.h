#pragma once

#include "core/result.h"

namespace codecs {

// libwebp and libwebpdemux, loaded by the first WebP file (see library_on_demand.h); the
// loader's reason when either or one of their functions is missing. A decode asks first.
core::Status LoadLibwebp();

}  // namespace codecs
