/*
 * Describes each entry under a root as one line of text keyed by relative path, so comparing two
 * snapshots shows an entry added, removed or altered; permissions and times are not recorded.
 */
#include "tests/hardening/tree_snapshot.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace hardening {

namespace fs = std::filesystem;

namespace {

// FNV-1a: enough to tell a changed byte, and printable in a failure message.
std::uint64_t HashOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::uint64_t hash = 14695981039346656037ull;
    // Without the cast a negative char would sign-extend and disturb the upper bits of the hash
    // too.
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it)
        hash = (hash ^ std::uint8_t(*it)) * 1099511628211ull;
    return hash;
}

}  // namespace

Snapshot TakeSnapshot(const fs::path& root) {
    Snapshot snapshot;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        // Tested first because is_directory() follows links, and a link to a folder would be
        // recorded as a folder.
        if (entry.is_symlink())
            snapshot[name] = "link → " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            snapshot[name] = "folder";
        else
            snapshot[name] = "file " + std::to_string(entry.file_size()) + " " +
                             std::to_string(HashOf(entry.path()));
    }
    return snapshot;
}

std::vector<std::string> TemporaryFiles(const fs::path& root) {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        // The length rules out "..part", with nothing between the dots; ".a.part", at 7, passes.
        if (name.size() > 6 && name.front() == '.' && name.ends_with(".part"))
            found.push_back(entry.path().string());
    }
    return found;
}

}  // namespace hardening
