/*
 * Builds paths and names by joining texts and never touches the disk. DatedTarget joins
 * DatedFolder, which cleans the date through SafeDateText, to WriteName, which takes its texts as
 * they are. The joining functions refuse nothing themselves: CheckWriteName does that separately
 * and measures the same joined name.
 */
#include "core/paths.h"

namespace core {

std::string SafeDateText(std::string_view date_text) {
    std::string safe(date_text);
    for (char& c : safe) {
        // Both separators are single ASCII bytes, which never occur inside a multi-byte UTF-8
        // character, so going byte by byte leaves other letters whole.
        if (c == '/' || c == '\\') {
            c = '-';
        }
    }
    return safe;
}

std::string DatedFolder(std::string_view program_folder, std::string_view date_text) {
    std::string folder(program_folder);
    // The date follows "/Pic" with nothing between: "/home/a" and "5/4/08" give
    // "/home/a/Pic5-4-08".
    folder += "/Pic";
    folder += SafeDateText(date_text);
    return folder;
}

std::string WriteName(std::string_view text1, std::string_view file_ext) {
    std::string name(text1);
    name += file_ext;
    return name;
}

std::string DatedTarget(std::string_view program_folder, std::string_view date_text,
                        std::string_view text1, std::string_view file_ext) {
    std::string target = DatedFolder(program_folder, date_text);
    target += '/';
    target += WriteName(text1, file_ext);
    return target;
}

Status CheckWriteName(std::string_view text1, std::string_view file_ext) {
    const std::string name = WriteName(text1, file_ext);
    // An empty text gives npos too, so this one test covers both cases.
    if (text1.find_first_not_of(" \t") == std::string_view::npos)
        return Fail(Failure::BadName,
                    "Имя файла не может быть пустым или состоять из одних пробелов. Введите имя.");
    if (text1 == "." || text1 == "..")
        return Fail(Failure::BadName, "Имя файла не может быть «" + std::string(text1) +
                                          "»: так называются папки. Введите другое имя.");
    if (text1.find('/') != std::string_view::npos)
        return Fail(Failure::BadName,
                    "В имени файла не может быть знака «/»: он разделяет папки. Уберите его.");
    if (text1.find('\0') != std::string_view::npos)
        return Fail(Failure::BadName, "В имени файла не может быть нулевого символа. Уберите его.");
    // Bytes count, not letters: 126 Cyrillic letters take 252 in UTF-8, and with ".jpg" the name
    // has 256 and is refused.
    if (name.size() > kMaxFileNameBytes)
        return Fail(Failure::BadName, "Имя файла «" + name +
                                          "» слишком длинное: " + std::to_string(name.size()) +
                                          " байт вместе с окончанием, а можно не больше " +
                                          std::to_string(kMaxFileNameBytes) + ". Сократите имя.");
    return Status::Ok();
}

std::string CharactersFatRefuses(std::string_view name) {
    std::string found;
    for (const char c : name)
        if (std::string_view("\\:*?\"<>|").find(c) != std::string_view::npos &&
            found.find(c) == std::string::npos)
            found.push_back(c);
    return found;
}

std::string NumberedName(std::string_view auto_name, int n) {
    std::string name(auto_name);
    // Any number below 2 leaves the name bare.
    if (n > 1) {
        // Appended step by step: GCC 12 warns falsely (-Wrestrict) on "-" + string.
        name += '-';
        name += std::to_string(n);
    }
    return name;
}

}  // namespace core
