#pragma once

#include <string>
#include <vector>

#include "core/result.h"

namespace forms {

// What one folder holds, one level deep, each list in the order a file manager shows names
// (by the user's language, digits as numbers: "2.jpg" before "10.jpg"); hidden entries
// (".name") are left out.
struct FolderEntries {
    std::vector<std::string> pictures;  // paths of the files with a picture's ending
    std::vector<std::string> folders;   // names of the folders in it
};
// Reads the folder's entries without opening any file; the reason of a failure names the
// folder.
core::Result<FolderEntries> ListFolder(const std::string& path);

}  // namespace forms
