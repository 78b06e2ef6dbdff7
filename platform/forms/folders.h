#pragma once

#include <string>

#include "core/result.h"

namespace forms {

// True when a folder or a plain file bears the name `path`; false when nothing does, or a
// folder on the way to it is missing. Any other failure to look is an error.
core::Result<bool> EntryExists(const std::string& path);

// Makes the one folder `path`; the folder above it must exist. The reason of a failure
// names the folder.
core::Status MakeFolder(const std::string& path);

}  // namespace forms
