#pragma once

#include <string>

#include "core/result.h"

// Folders: making them, entering one, and what they are.
namespace kernel {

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

}  // namespace kernel
