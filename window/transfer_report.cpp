#include "window/transfer_report.h"

namespace window::transfer_report {

std::string Copied(std::string_view shown_path) {
    std::string text = "Скопировано: ";
    text += shown_path;
    return text;
}

std::string NothingToCopy(std::string_view last_path) {
    if (last_path.empty())
        return "Копировать нечего: ни один рисунок ещё не записан";
    std::string text = "Копировать нечего: файла «";
    text += last_path;
    text += "» больше нет";
    return text;
}

}  // namespace window::transfer_report
