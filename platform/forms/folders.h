#pragma once

#include <string>
#include <vector>

#include "core/result.h"

namespace forms {

// True when a folder or a plain file bears the name `path`; false when nothing does, or a
// folder on the way to it is missing. Any other failure to look is an error.
core::Result<bool> EntryExists(const std::string& path);

// True when `path` names a folder, following symbolic links.
bool IsFolder(const std::string& path);

// Makes the one folder `path`; the folder above it must exist. A folder that is already
// there (another copy of the program may have just made it) is success. The reason of a
// failure names the folder.
core::Status MakeFolder(const std::string& path);

// Makes `path` and every missing folder above it.
core::Status MakeFolders(const std::string& path);

// Whether this process may make files in the folder `path` (a folder on a read-only
// medium may not, whatever its rights say).
bool FolderWritable(const std::string& path);

// Makes `path` the process's current folder.
core::Status EnterFolder(const std::string& path);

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
