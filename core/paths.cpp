#include "core/paths.h"

namespace core {

std::string SafeDateText(std::string_view date_text) {
    std::string safe(date_text);
    for (char& c : safe) {
        if (c == '/' || c == '\\') {
            c = '-';
        }
    }
    return safe;
}

std::string DatedFolder(std::string_view program_folder, std::string_view date_text) {
    std::string folder(program_folder);
    folder += "/Pic";
    folder += SafeDateText(date_text);
    return folder;
}

std::string WriteName(std::string_view text1, std::string_view file_ext) {
    std::string name(text1);
    name += file_ext;
    return name;
}

std::string MoveSource(std::string_view program_folder, std::string_view text1,
                       std::string_view file_ext) {
    std::string source(program_folder);
    source += '/';
    source += WriteName(text1, file_ext);
    return source;
}

std::string DatedTarget(std::string_view program_folder, std::string_view date_text,
                        std::string_view text1, std::string_view file_ext) {
    std::string target = DatedFolder(program_folder, date_text);
    target += '/';
    target += WriteName(text1, file_ext);
    return target;
}

}  // namespace core
