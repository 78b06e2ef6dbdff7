#pragma once

#include <string_view>

#include "core/result.h"
#include "core/tables.h"

namespace core {

// Reads the custom box from the two texts of the custom target, each a number in the
// user's locale (its decimal separator) rounded to the nearest whole number, a half to
// even. Refuses, with a message for the user, a text that is not a number, a number
// outside the 32-bit range, 0 or below, or a side above limits::kMaxCustomSide.
Result<Box> ReadCustomSize(std::string_view width_text, std::string_view height_text,
                           char decimal_separator);

}  // namespace core
