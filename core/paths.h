#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.h"

// Folder and file names, each built by joining texts at the moment of use. Paths are
// UTF-8 with "/" as the separator.
namespace core {

// The date text as it may go into a folder name: "/" and "\" become "-", so the dated
// folder is always one folder ("5/4/08" gives "5-4-08"; "04.05.2008" stays).
std::string SafeDateText(std::string_view date_text);

// program folder + "/Pic" + date text
std::string DatedFolder(std::string_view program_folder, std::string_view date_text);
// Text1's text + FileExt: a relative name, resolved against the current folder.
std::string WriteName(std::string_view text1, std::string_view file_ext);
// dated folder + "/" + write name
std::string DatedTarget(std::string_view program_folder, std::string_view date_text,
                        std::string_view text1, std::string_view file_ext);

// The longest file name, in bytes, that the file systems of this platform take.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// Whether Text1's text + FileExt can be a file's own name: refused, with the rule it
// breaks said in Russian, when the text is empty or only blanks, is "." or "..", holds a
// "/" or a NUL, or makes a name longer than kMaxFileNameBytes.
Status CheckWriteName(std::string_view text1, std::string_view file_ext);

// The characters of a file name that FAT and exFAT, a USB stick's file systems, do not
// take: \ : * ? " < > |, each once, in the order they first come; empty when it has none.
std::string CharactersFatRefuses(std::string_view name);

// The auto-name `auto_name` for its `n`th use within one dated folder: the name itself for
// 1, then "auto_name-2", "auto_name-3", ...
std::string NumberedName(std::string_view auto_name, int n);

}  // namespace core
