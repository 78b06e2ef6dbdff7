/*
 * Builds the Russian texts about a drop by appending pieces to a string, keeping no state between
 * calls. Labels and reasons are inserted as the caller gives them, and the quotation marks around
 * names are added here. FolderNames supplies the list for both folder messages, so they shorten it
 * alike.
 */
#include "window/drop_report.h"

#include "core/plural.h"

namespace window::drop_report {

std::string Progress(std::size_t done, std::size_t total, std::string_view file_label) {
    std::string text = "Обработка";
    if (total > 1) {
        text += ' ';
        // `done` counts finished files, so the one in hand is the next: 0 of 5 reads as 1, and 4
        // as 5. A call with `done` equal to `total` would show 6 из 5.
        text += std::to_string(done + 1);
        text += " из ";
        text += std::to_string(total);
    }
    text += ": «";
    text += file_label;
    text += "»";
    return text;
}

std::string Held(std::string_view file_label, int width, int height, std::size_t others) {
    std::string text = "Открыто: «";
    text += file_label;
    text += "» — ";
    text += std::to_string(width);
    text += " × ";
    text += std::to_string(height);
    if (others > 0) {
        text += " — ещё ";
        text += core::CountOf(others, "файл", "файла", "файлов");
        // The verb form is chosen apart from the noun: singular for a count such as 1, while the
        // other two forms are the same.
        text += core::RussianPlural(others, " не открыт", " не открыты", " не открыты");
        text += ": без автосохранения держится один рисунок";
    }
    return text;
}

std::string NotConverted(const std::vector<std::string>& refusals, std::size_t not_converted,
                         std::size_t total) {
    std::string text;
    if (refusals.empty())
        return text;  // what went wrong, if anything, was told as it happened
    // Both counts are tested because one refusal may stand for several files. With 3 files of 5
    // and one refusal, the heading with its numbers is still needed above the reason.
    if (not_converted <= 1 && refusals.size() == 1)
        return refusals.front();
    text = "Не преобразованы ";
    text += std::to_string(not_converted);
    text += " из ";
    text += std::to_string(total);
    text += " файлов:";
    for (const std::string& refusal : refusals) {
        text += '\n';
        text += refusal;
    }
    return text;
}

namespace {

constexpr std::size_t kFoldersNamed = 10;

std::string FolderNames(const std::vector<std::string>& folders) {
    std::string text;
    for (std::size_t i = 0; i < folders.size() && i < kFoldersNamed; ++i) {
        text += i == 0 ? "«" : ", «";
        text += folders[i];
        text += "»";
    }
    // Twelve folders give ten names and a tail that says 2; exactly ten give no tail.
    if (folders.size() > kFoldersNamed) {
        text += " …и ещё ";
        text += std::to_string(folders.size() - kFoldersNamed);
    }
    return text;
}

}  // namespace

// Expects at least one folder: an empty list would take the plural wording and name nothing after
// the colon.
std::string FoldersNotOpened(std::string_view folder_label,
                             const std::vector<std::string>& folders) {
    std::string text = "В папке «";
    text += folder_label;
    text +=
        folders.size() == 1 ? "» не открыта вложенная папка " : "» не открыты вложенные папки: ";
    text += FolderNames(folders);
    return text;
}

std::string NoPicturesIn(std::string_view folder_label, const std::vector<std::string>& folders) {
    std::string text = "В папке «";
    text += folder_label;
    text += "» нет рисунков";
    if (!folders.empty()) {
        text += folders.size() == 1 ? ", вложенная папка не открыта: "
                                    : ", вложенные папки не открыты: ";
        text += FolderNames(folders);
    }
    return text;
}

std::string AboutFile(std::string_view file_label, const std::vector<std::string>& told) {
    std::string text = "«";
    text += file_label;
    text += "»:";
    for (const std::string& message : told) {
        // A single message follows the label on the same line; with two or more, the first starts
        // on a new line as well.
        text += told.size() > 1 ? "\n" : " ";
        text += message;
    }
    return text;
}

}  // namespace window::drop_report
