#pragma once

#include "core/result.h"

namespace codecs {

// libspng, loaded by the first PNG file (see library_on_demand.h); the loader's reason when
// it or one of its functions is missing. A decode asks first.
core::Status LoadLibspng();

}  // namespace codecs
