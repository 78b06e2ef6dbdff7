#include "window/transfer_report.h"

#include "core/limits.h"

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

std::string NothingToPaste() {
    return "Вставить нечего: в буфере обмена нет ни файлов, ни рисунка";
}

std::string PastedTooLarge() {
    return "Рисунок в буфере обмена больше " + std::to_string(core::limits::kMaxInputBytes >> 20) +
           " МБ: он не вставлен";
}

}  // namespace window::transfer_report
