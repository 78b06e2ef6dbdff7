#pragma once

#include <string_view>

#include "core/result.h"
#include "core/tables.h"

namespace core {

// Reads the custom box from the two texts of the custom target, each a whole number in
// plain digits with an optional leading "+" and blanks around, the same in every locale.
// Refuses, with a message for the user, any other text ("1,5", "1e3", "0x10", "1.0"), 0
// or below, or a side above limits::kMaxCustomSide.
Result<Box> ReadCustomSize(std::string_view width_text, std::string_view height_text);

}  // namespace core
