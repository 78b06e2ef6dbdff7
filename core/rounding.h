#pragma once

#include <cstdint>

// The program's one rule for bringing a fraction to a whole number: the nearest, a half to
// the even neighbour. It never reads the floating-point environment, so a rounding mode set
// elsewhere cannot change a size or a name.
namespace core {

// The nearest whole number as a double, a half to the even neighbour; a non-finite value
// comes back unchanged.
double NearestEven(double value);

// NearestEven brought into int32: values beyond the range saturate and NaN gives 0, so the
// conversion is never undefined. Callers that must refuse such values test the range first.
std::int32_t RoundHalfEven(float value);
std::int32_t RoundHalfEven(double value);

}  // namespace core
