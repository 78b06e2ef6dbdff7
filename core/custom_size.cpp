#include "core/custom_size.h"

#include <cstdint>
#include <limits>
#include <string>

#include "core/decimal_text.h"
#include "core/limits.h"
#include "core/rounding.h"

namespace core {
namespace {

// Blanks around a number are allowed, as a user who types " 100 " means 100.
std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A text pasted by mistake may be long; the message quotes its start, cut between
// whole UTF-8 characters.
std::string Quote(std::string_view text) {
    constexpr std::size_t kMaxQuoted = 24;
    std::string quoted = "«";
    if (text.size() <= kMaxQuoted) {
        quoted += text;
    } else {
        std::size_t cut = kMaxQuoted;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        quoted += text.substr(0, cut);
        quoted += "…";
    }
    quoted += "»";
    return quoted;
}

std::string AllowedRange() {
    return " Введите целое число от 1 до " + std::to_string(limits::kMaxCustomSide) + ".";
}

// `field` is "Ширина" or "Высота", as the user sees the two boxes.
Result<std::int32_t> ReadSide(std::string_view text, char decimal_separator,
                              std::string_view field) {
    const std::string name(field);
    const std::string_view number = TrimBlanks(text);
    if (number.empty()) {
        return Fail(name + " не задана." + AllowedRange());
    }
    // A plus sign before the digits is taken as the number's sign: "+5" reads as 5.
    std::string_view digits = number;
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') {
        digits.remove_prefix(1);
    }
    const std::optional<double> value = ReadDecimal(digits, decimal_separator);
    if (!value) {
        return Fail(name + ": " + Quote(number) + " — не число." + AllowedRange());
    }
    const double whole = NearestEven(*value);
    if (whole < std::numeric_limits<std::int32_t>::min() ||
        whole > std::numeric_limits<std::int32_t>::max()) {
        return Fail(name + ": " + Quote(number) + " — число вне допустимого диапазона." +
                    AllowedRange());
    }
    const auto side = static_cast<std::int32_t>(whole);
    if (side <= 0) {
        return Fail(name + ": " + Quote(number) + " — размер должен быть больше нуля." +
                    AllowedRange());
    }
    if (side > limits::kMaxCustomSide) {
        return Fail(name + ": " + Quote(number) + " — больше " +
                    std::to_string(limits::kMaxCustomSide) + "." + AllowedRange());
    }
    return side;
}

}  // namespace

Result<Box> ReadCustomSize(std::string_view width_text, std::string_view height_text,
                           char decimal_separator) {
    Result<std::int32_t> width = ReadSide(width_text, decimal_separator, "Ширина");
    if (!width) {
        return width.error();
    }
    Result<std::int32_t> height = ReadSide(height_text, decimal_separator, "Высота");
    if (!height) {
        return height.error();
    }
    return Box{width.value(), height.value()};
}

}  // namespace core
