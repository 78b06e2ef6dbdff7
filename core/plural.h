#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// The Russian form of a noun that follows the number `n`: `one` after 1, 21, 31, ... (not
// 11), `few` after 2–4, 22–24, ... (not 12–14), `many` after the rest ("1 файл", "2 файла",
// "5 файлов", "11 файлов", "21 файл").
std::string_view RussianPlural(std::uint64_t n, std::string_view one, std::string_view few,
                               std::string_view many);

// The number and its noun: "2 файла".
std::string CountOf(std::uint64_t n, std::string_view one, std::string_view few,
                    std::string_view many);

}  // namespace core
