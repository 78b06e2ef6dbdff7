/*
 * Gives a file a new name that must be free, falling from one method to the next. A rename that
 * refuses to replace comes first, a hard link followed by an unlink stands in where that is
 * unsupported, and EXDEV leads to a copy linked into place. The helpers pass errno values, with 0
 * for success, and the outer functions turn them into a core::Status, or into a BOOL with errno
 * set.
 */
#include "platform/kernel/move_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/kernel/system_reason.h"
#include "platform/kernel/unique_fd.h"
#include "platform/kernel/write_all.h"

namespace kernel {

namespace {

core::Status Failure(const std::string& from, const std::string& to, int error) {
    return core::Fail(kernel::FailureOf(error), "Не удалось переместить файл «" + from + "» в «" +
                                                    to + "»: " + SystemReason(error));
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Removes a file of ours on every way out, unless released.
class RemoveOnExit {
public:
    explicit RemoveOnExit(std::string path) : path_(std::move(path)) {}
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;
    ~RemoveOnExit() {
        // An empty path marks a released guard.
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    void Release() { path_.clear(); }

private:
    std::string path_;
};

int CopyContents(int from, int to) {
    std::vector<std::uint8_t> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        const std::span<const std::uint8_t> chunk(buffer.data(), std::size_t(got));
        if (const int error = WriteAll(to, chunk); error != 0)
            return error;
    }
}

// Syncing a file does not cover the entry that names it, so the folder is synced as well.
int SyncFolder(const std::string& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        return errno;
    if (::fsync(fd.get()) != 0)
        return errno;
    return fd.Close();
}

// linkat fails with EEXIST on a taken name, so nothing is replaced; between the two calls the file
// bears both names.
int LinkThenUnlink(int from_folder, const char* from, int to_folder, const char* to) {
    if (::linkat(from_folder, from, to_folder, to, 0) != 0)
        return errno;
    if (::unlinkat(from_folder, from, 0) != 0) {
        // Saved first, as the unlinkat that undoes the link may overwrite errno.
        const int error = errno;
        ::unlinkat(to_folder, to, 0);  // back to one name, the old one
        return error;
    }
    return 0;
}

int LinkThenUnlink(const std::string& from, const std::string& to) {
    return LinkThenUnlink(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
}

int CopyThenLink(const std::string& from, const std::string& to) {
    UniqueFd source(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!source)
        return errno;
    struct stat info {};
    if (::fstat(source.get(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EISDIR;
    // Spares copying a large file only to find the name taken; link() below decides.
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) == 0)
        return EEXIST;

    const std::string folder = FolderOf(to);
    // Beside the target, because a hard link cannot cross file systems.
    std::string temporary = folder + "/.uzh-move-XXXXXX";
    UniqueFd copy(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!copy)
        return errno;
    // Made once mkostemp has filled in the X's, so it holds the real name. It is never released:
    // after a successful link the temporary is only a second name for the same file.
    RemoveOnExit removeTemporary(temporary);
    if (const int error = CopyContents(source.get(), copy.get()); error != 0)
        return error;
    // mkostemp creates the file with mode 0600, so the source's permission bits are copied over;
    // the mask drops the file type.
    if (::fchmod(copy.get(), info.st_mode & 07777) != 0)
        return errno;
    // The contents go to disk before the target name exists, so a crash should not leave that name
    // on a partial copy.
    if (::fsync(copy.get()) != 0)
        return errno;
    if (const int error = copy.Close(); error != 0)
        return error;
    if (::link(temporary.c_str(), to.c_str()) != 0)
        return errno;
    // From here a failure takes the new name away too. Each returned errno is read before the
    // guards' own unlink calls run.
    RemoveOnExit removeTarget(to);
    if (const int error = SyncFolder(folder); error != 0)
        return error;
    if (::unlink(from.c_str()) != 0)
        return errno;  // the copy goes again: the picture stays where it was, once
    removeTarget.Release();
    return 0;
}

int MoveWithoutReplacing(const std::string& from, const std::string& to) {
    const int error = RenameWithoutReplacing(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
    // The link fallback inside RenameWithoutReplacing can report EXDEV too, and it ends up here as
    // well.
    if (error == EXDEV)
        return CopyThenLink(from, to);
    return error;
}

core::Status AsStatus(const std::string& from, const std::string& to, int error) {
    if (error != 0)
        return Failure(from, to, error);
    return core::Status::Ok();
}

}  // namespace

int RenameWithoutReplacing(int from_folder, const char* from, int to_folder, const char* to) {
    if (::renameat2(from_folder, from, to_folder, to, RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    // These say that the kernel or file system lacks the flag; others, such as EEXIST, are final
    // answers.
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP)
        return LinkThenUnlink(from_folder, from, to_folder, to);
    return error;
}

core::Status MoveFileChecked(const std::string& from, const std::string& to) {
    return AsStatus(from, to, MoveWithoutReplacing(from, to));
}

BOOL MoveFileA(const char* from, const char* to) {
    if (!from || !to) {
        errno = EINVAL;
        return 0;
    }
    const int error = MoveWithoutReplacing(from, to);
    if (error != 0) {
        errno = error;
        return 0;
    }
    return 1;
}

core::Status MoveByLink(const std::string& from, const std::string& to) {
    return AsStatus(from, to, LinkThenUnlink(from, to));
}

core::Status MoveAcrossFileSystems(const std::string& from, const std::string& to) {
    return AsStatus(from, to, CopyThenLink(from, to));
}

}  // namespace kernel
