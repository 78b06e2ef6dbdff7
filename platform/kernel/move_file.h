#pragma once

#include <string>

#include "core/result.h"
#include "platform/kernel/types.h"

namespace kernel {

// Renames `from` to `to` without ever replacing what `to` names and without making any
// folder: fails when `to` is taken (also by a dangling link) or its folder is missing.
// Across file systems the file is copied, synced and linked into place, then the source
// removed. On failure nothing has changed and the reason, in Russian, names both paths.
core::Status MoveFileChecked(const std::string& from, const std::string& to);

// Gives the file `from` the name `to`, each relative to its folder descriptor (AT_FDCWD
// for the current folder), without ever replacing what `to` names: renameat2 with
// RENAME_NOREPLACE, or linkat + unlinkat where the file system lacks it. 0, or the errno
// of the failure: EEXIST when the name is taken, EXDEV across file systems.
int RenameWithoutReplacing(int from_folder, const char* from, int to_folder, const char* to);

// MoveFileChecked answering only whether it worked; errno holds the cause of a failure.
// Paths are in the locale's character set, as every file name of the program is.
BOOL MoveFileA(const char* from, const char* to);

// The way for file systems without RENAME_NOREPLACE: link(2) to the new name, which fails
// when it is taken, then unlink(2) the old one.
core::Status MoveByLink(const std::string& from, const std::string& to);

// The way across file systems: a complete, synced copy in a temporary file beside `to`,
// linked to `to` (failing when it is taken), then the temporary and the source removed.
// Regular files only.
core::Status MoveAcrossFileSystems(const std::string& from, const std::string& to);

}  // namespace kernel
