#pragma once

#include <string>

namespace core {

// The whole seconds since local midnight as decimal text: the time of day in seconds
// (single precision, with its fraction) rounded to the nearest, a half to even. 0 to 86400.
std::string AutoName(float seconds_since_midnight);

}  // namespace core
