#pragma once

#include "core/result.h"

namespace codecs {

// libimagequant, with the OpenMP runtime it brings, loaded by the first palette it is asked
// for (see library_on_demand.h); the loader's reason when it or one of its functions is
// missing. A palette's choice asks first.
core::Status LoadLibimagequant();

}  // namespace codecs
