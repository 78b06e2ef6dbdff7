/*
 * Turns a successful lstat into an identity; an empty path or any failure gives nothing.
 */
#include "platform/kernel/name_taken.h"

#include <sys/stat.h>

namespace kernel {

std::optional<FileIdentity> EntryAt(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return IdentityOf(info);
}

}  // namespace kernel
