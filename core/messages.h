#pragma once

#include <string_view>

// Fixed texts that several parts of the window show. UTF-8, exact.
namespace core {

inline constexpr std::string_view kProgramTitle = "Ужимчик";
// "ERROR!", five blanks, two Cyrillic words.
inline constexpr std::string_view kSaveFailureMessage = "ERROR!     Нет тямы";
inline constexpr std::string_view kNameTakenMessage = "Такое имя уже есть!";
inline constexpr std::string_view kNameTakenCaption = "Занято";

}  // namespace core
