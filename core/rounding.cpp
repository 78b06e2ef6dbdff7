/*
 * Rounds from the floor and the fraction above it, then narrows to int32 as a separate step. The
 * float overload widens first, which is exact, so both overloads agree.
 */
#include "core/rounding.h"

#include <cmath>
#include <limits>

namespace core {

double NearestEven(double value) {
    if (!std::isfinite(value)) {
        return value;
    }
    const double floor = std::floor(value);
    // Exact: a double's fractional part is always representable.
    const double fraction = value - floor;
    if (fraction > 0.5) {
        return floor + 1;
    }
    if (fraction < 0.5) {
        return floor;
    }
    // Exactly a half: 2.5 has the even floor 2 and gives 2, 3.5 gives 4, and -1.5 has the floor -2
    // and stays there.
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

std::int32_t RoundHalfEven(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double whole = NearestEven(value);
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    // Infinities arrive here unchanged and saturate too.
    if (whole <= kMin) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (whole >= kMax) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(whole);
}

std::int32_t RoundHalfEven(float value) {
    return RoundHalfEven(static_cast<double>(value));
}

}  // namespace core
