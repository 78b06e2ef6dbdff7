/*
 * Tests a path with stat, then lstat, which still succeeds on a dangling link.
 */
#include <sys/stat.h>

#include "platform/shell/shell.h"

namespace shell {

bool PathFileExistsA(const char* path) {
    if (!path || *path == '\0')
        return false;
    struct stat info {};
    return ::stat(path, &info) == 0 || ::lstat(path, &info) == 0;
}

}  // namespace shell
