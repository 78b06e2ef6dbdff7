/*
 * Reads and writes decimal numbers by way of std::from_chars and std::to_chars, which know only
 * '.' as the separator. Reading therefore puts '.' in place of the caller's separator before
 * parsing, while writing takes the digits and exponent apart and lays them out again around that
 * separator.
 */
#include "core/decimal_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace core {

std::optional<double> ReadDecimal(std::string_view text, char decimal_separator) {
    std::string copy(text);
    for (char& c : copy) {
        if (c == decimal_separator) {
            c = '.';
        } else if (c == '.') {
            // With ',' as the separator "1,5" becomes "1.5", but a text already holding "1.5" is
            // refused.
            return std::nullopt;
        }
    }
    double value = 0;
    const char* end = copy.data() + copy.size();
    // Parsing may stop early without an error, as "1.5x" does at the 'x', hence the later
    // comparison of stop with the end. An empty text is an error here.
    const auto [stop, error] = std::from_chars(copy.data(), end, value);
    // from_chars also reads "inf" and "nan"; neither is a number a user means.
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string WriteSevenDigits(float value, char decimal_separator) {
    // Negative zero also compares equal to 0, so it loses its sign.
    if (value == 0) {
        return "0";
    }
    // Scientific form with six decimals gives exactly the seven digits and the exponent,
    // correctly rounded; the positional text is laid out from them.
    char buffer[32];
    const auto [stop, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6);
    if (error != std::errc()) {
        return {};
    }
    const std::string_view scientific(buffer, static_cast<std::size_t>(stop - buffer));
    const std::size_t e = scientific.find('e');
    const bool negative = scientific.front() == '-';

    std::string digits;
    for (char c : scientific.substr(0, e)) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    // 1.5e-05 arrives as "1.500000e-05", giving "1500000" and then "15".
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());

    std::string text = negative ? "-" : "";
    if (exponent < 0) {
        text += '0';
        text += decimal_separator;
        // For exponent -5 four zeros follow the separator, so "15" becomes 0.000015.
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text += digits;
        return text;
    }
    const auto whole_digits = static_cast<std::size_t>(exponent) + 1;
    // 1200000 leaves "12" with seven whole digits, so five zeros are appended. 1234.5 has four
    // whole digits of "12345" and is split below.
    if (digits.size() <= whole_digits) {
        text += digits;
        text.append(whole_digits - digits.size(), '0');
        return text;
    }
    text += digits.substr(0, whole_digits);
    text += decimal_separator;
    text += digits.substr(whole_digits);
    return text;
}

}  // namespace core
