#include "window/drop_report.h"

namespace window::drop_report {

std::string Progress(std::size_t done, std::size_t total, std::string_view file_label) {
    std::string text = "Обработка";
    if (total > 1) {
        text += ' ';
        text += std::to_string(done + 1);
        text += " из ";
        text += std::to_string(total);
    }
    text += ": «";
    text += file_label;
    text += "»";
    return text;
}

std::string NotConverted(const std::vector<std::string>& refusals, std::size_t total) {
    if (refusals.size() == 1)
        return refusals.front();
    std::string text;
    if (refusals.empty())
        return text;
    text = "Не преобразованы " + std::to_string(refusals.size()) + " из " + std::to_string(total) +
           " файлов:";
    for (const std::string& refusal : refusals)
        text += "\n" + refusal;
    return text;
}

}  // namespace window::drop_report
