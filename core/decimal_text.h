#pragma once

#include <optional>
#include <string>
#include <string_view>

// Decimal numbers as texts with a given decimal separator, independent of the C locale.
namespace core {

// The finite number that the whole of `text` spells: an optional '-', digits with at most
// one `decimal_separator`, an optional exponent ("1e10"). No blanks, no '+', no digit
// grouping; a '.' is refused when the separator is another character. Nothing otherwise.
std::optional<double> ReadDecimal(std::string_view text, char decimal_separator);

// `value` rounded to seven significant digits (a tie to the even digit), trailing zeros
// dropped, always in positional form: 1.5e-05 is written "0.000015", never with an
// exponent. `value` must be finite.
std::string WriteSevenDigits(float value, char decimal_separator);

}  // namespace core
