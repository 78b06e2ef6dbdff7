/*
 * Makes, checks and enters folders through plain system calls, turning errno into a core::Status
 * whose reason names the folder.
 */
#include "platform/kernel/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/kernel/system_reason.h"

namespace kernel {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

core::Status MakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0)
        return core::Status::Ok();
    // Taken at once, since the stat inside IsFolder may overwrite errno.
    const int error = errno;
    if (error == EEXIST && IsFolder(path))
        return core::Status::Ok();
    return SystemFailure(error, "Не удалось создать папку «" + path + "»");
}

core::Status MakeFolders(const std::string& path) {
    std::filesystem::path made;
    // For "/a/b" `made` grows through "/", "/a" and "/a/b"; a level that is already a folder needs
    // no mkdir.
    for (const std::filesystem::path& part : std::filesystem::path(path)) {
        made /= part;
        if (IsFolder(made.string()))
            continue;
        // A plain file on the way lets the next level fail, which names the cause.
        if (::mkdir(made.c_str(), 0777) == 0 || (errno == EEXIST && made.string() != path))
            continue;
        // Tries mkdir again to get a Status: a folder that has appeared meanwhile counts as
        // success, another fault gets its reason.
        return MakeFolder(made.string());
    }
    return core::Status::Ok();
}

bool FolderWritable(const std::string& path) {
    return ::access(path.c_str(), W_OK | X_OK) == 0;
}

core::Status EnterFolder(const std::string& path) {
    if (::chdir(path.c_str()) == 0)
        return core::Status::Ok();
    const int error = errno;
    return SystemFailure(error, "Не удалось перейти в папку «" + path + "»");
}

}  // namespace kernel
