#include "core/auto_name.h"

#include <algorithm>

#include "core/rounding.h"

namespace core {

std::string AutoName(float seconds_since_midnight) {
    // A clock that answers outside the day still gives a name of digits only.
    const std::int32_t seconds = std::clamp(RoundHalfEven(seconds_since_midnight), 0, 86400);
    return std::to_string(seconds);
}

}  // namespace core
