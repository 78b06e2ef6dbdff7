/*
 * Chooses a noun form by the last two digits, then by the last one: 112 takes `many` before the
 * switch can see its 2, while 122 reaches it and takes `few`.
 */
#include "core/plural.h"

namespace core {

// The result views the caller's own text.
std::string_view RussianPlural(std::uint64_t n, std::string_view one, std::string_view few,
                               std::string_view many) {
    const std::uint64_t tens = n % 100;
    if (tens >= 11 && tens <= 14)
        return many;
    switch (n % 10) {
        case 1:
            return one;
        case 2:
        case 3:
        case 4:
            return few;
        default:
            return many;
    }
}

std::string CountOf(std::uint64_t n, std::string_view one, std::string_view few,
                    std::string_view many) {
    std::string text = std::to_string(n);
    text += ' ';
    text += RussianPlural(n, one, few, many);
    return text;
}

}  // namespace core
