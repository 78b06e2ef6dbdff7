#include "core/custom_size.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/limits.h"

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

// A whole number in plain digits: what a size field shows is what the picture gets, in any
// locale, so no separator, exponent, base prefix or fraction is read.
bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// `field` is "Ширина" or "Высота", as the user sees the two boxes.
Result<std::int32_t> ReadSide(std::string_view text, std::string_view field) {
    const std::string name(field);
    const std::string_view number = TrimBlanks(text);
    if (number.empty()) {
        return Fail(Failure::BadNumber, name + " не задана." + AllowedRange());
    }
    // A plus sign before the digits is taken as the number's sign: "+5" reads as 5; a
    // minus makes a whole number below one.
    std::string_view digits = number;
    const bool negative = digits.front() == '-';
    if (digits.front() == '+' || negative) {
        digits.remove_prefix(1);
    }
    if (!AllDigits(digits)) {
        return Fail(Failure::BadNumber,
                    name + ": " + Quote(number) + " — не целое число." + AllowedRange());
    }
    if (negative) {
        return Fail(Failure::BadNumber, name + ": " + Quote(number) +
                                            " — размер должен быть больше нуля." + AllowedRange());
    }
    // Leading zeros say nothing (one digit is kept); past five digits the number is above
    // the limit whatever they are, and reading them could overflow.
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
    constexpr std::size_t kMaxDigits = 5;
    std::int32_t side = limits::kMaxCustomSide + 1;
    if (digits.size() <= kMaxDigits) {
        side = 0;
        for (const char c : digits) {
            side = side * 10 + (c - '0');
        }
    }
    if (side == 0) {
        return Fail(Failure::BadNumber, name + ": " + Quote(number) +
                                            " — размер должен быть больше нуля." + AllowedRange());
    }
    if (side > limits::kMaxCustomSide) {
        return Fail(Failure::BadNumber, name + ": " + Quote(number) + " — больше " +
                                            std::to_string(limits::kMaxCustomSide) + "." +
                                            AllowedRange());
    }
    return side;
}

}  // namespace

Result<Box> ReadCustomSize(std::string_view width_text, std::string_view height_text) {
    Result<std::int32_t> width = ReadSide(width_text, "Ширина");
    if (!width) {
        return width.error();
    }
    Result<std::int32_t> height = ReadSide(height_text, "Высота");
    if (!height) {
        return height.error();
    }
    return Box{width.value(), height.value()};
}

}  // namespace core
