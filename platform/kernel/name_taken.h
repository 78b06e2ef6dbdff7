#pragma once

#include <optional>
#include <string>

#include "platform/kernel/file_write.h"

namespace kernel {

// The one test of whether a name is taken, for every caller: the entry that bears the name
// is looked at itself and a symbolic link is never followed, so a dangling link's name is
// taken. That is how the atomic write's publishing sees a name (a hard link, a rename
// without replacing and an exclusive create all refuse it), so a name this calls free is
// one a new picture may take, and no picture is written through a link to wherever it
// points.
//
// The identity of what bears `path`; nothing when no entry does, or when it cannot be
// looked at (a folder on the way that may not be searched): the write that follows then
// says why.
std::optional<FileIdentity> EntryAt(const std::string& path);

// Whether an entry bears `path`, by EntryAt.
inline bool NameTaken(const std::string& path) {
    return EntryAt(path).has_value();
}

}  // namespace kernel
