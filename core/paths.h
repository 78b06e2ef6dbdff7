#pragma once

#include <string>
#include <string_view>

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
// program folder + "/" + write name
std::string MoveSource(std::string_view program_folder, std::string_view text1,
                       std::string_view file_ext);
// dated folder + "/" + write name
std::string DatedTarget(std::string_view program_folder, std::string_view date_text,
                        std::string_view text1, std::string_view file_ext);

}  // namespace core
