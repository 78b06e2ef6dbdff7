#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// What a folder tree holds, to show that a failed operation changed nothing on disk.
namespace hardening {

// Relative path → "folder", "file <size> <hash>" or "link → <target>", for everything under
// the root, hidden entries included.
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const std::filesystem::path& root);

// The temporary files of an unfinished atomic write (".*.part") anywhere under the root.
std::vector<std::string> TemporaryFiles(const std::filesystem::path& root);

}  // namespace hardening
