#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/atomic_file.h"
#include "platform/kernel/temporary_names.h"
#include "platform/kernel/unique_fd.h"

namespace kernel {

namespace {

struct CloseFolder {
    void operator()(DIR* folder) const noexcept { ::closedir(folder); }
};

}  // namespace

int RemoveStaleTemporaries(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;  // missing, or a drop box that may not be listed
    const std::unique_ptr<DIR, CloseFolder> listing(::fdopendir(fd));
    if (!listing) {
        ::close(fd);
        return 0;
    }
    // Listed first: removing entries while reading the folder may skip others.
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(listing.get()))
        if (IsTemporaryName(entry->d_name))
            candidates.emplace_back(entry->d_name);
    int removed = 0;
    for (const std::string& name : candidates) {
        const UniqueFd file(
            ::openat(fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat by_fd {};
        if (!file || ::fstat(file.get(), &by_fd) != 0 || !S_ISREG(by_fd.st_mode))
            continue;
        // A copy that is writing it holds the lock until the file has its own name.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        struct stat by_name {};
        if (::fstatat(fd, name.c_str(), &by_name, AT_SYMLINK_NOFOLLOW) == 0 &&
            by_name.st_dev == by_fd.st_dev && by_name.st_ino == by_fd.st_ino &&
            ::unlinkat(fd, name.c_str(), 0) == 0)
            ++removed;
    }
    return removed;
}

}  // namespace kernel
