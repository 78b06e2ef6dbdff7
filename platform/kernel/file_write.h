#pragma once

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/failure.h"

// How a finished file takes its name, and how a write into a file ended. Plain values
// shared by the codecs that write, the GDI+ layer and the window that reports.
namespace kernel {

// Which file a name stands for: two names with the same identity are one file, and a
// file deleted and made anew under the same name (even on the same inode) is another.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    // False where the file system numbers a file anew each time the kernel looks it up
    // again (FUSE file systems without inode numbers of their own, such as FAT and exFAT
    // sticks): there the number changes once the kernel has let go of the file.
    bool inode_kept = true;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Whether `there`, the identity a name has now, is still the file `own` that this program
// wrote. Where inode numbers are not kept, the size and modification time must tell.
inline bool StillTheFile(const FileIdentity& own, const FileIdentity& there) {
    return own.device == there.device && own.size == there.size &&
           own.modified_ns == there.modified_ns && (!own.inode_kept || own.inode == there.inode);
}

inline FileIdentity IdentityOf(const struct stat& info) {
    return {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::int64_t(info.st_size),
            std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// The identity of the file open as `fd`, with whether its file system keeps inode
// numbers; nothing when it cannot be looked at.
inline std::optional<FileIdentity> IdentityOfOpen(int fd) {
    struct stat info {};
    struct statfs system {};
    if (::fstat(fd, &info) != 0 || ::fstatfs(fd, &system) != 0)
        return std::nullopt;
    FileIdentity identity = IdentityOf(info);
    identity.inode_kept = system.f_type != FUSE_SUPER_MAGIC;
    return identity;
}

// What a complete new file may do to a file that already bears its name.
struct Publish {
    enum class Rule {
        Replace,       // replace it whole
        NeverReplace,  // leave it alone: the name is taken
        ReplaceOwn,    // replace it only while it is still the file `own`
    };
    Rule rule = Rule::Replace;
    FileIdentity own;
    // An automatic name under NeverReplace: when the name is taken at the moment of
    // publishing (another copy of the program filed a picture under it meanwhile), the
    // file takes the first free one of numbered(2), numbered(3), ... numbered(last), full
    // paths in the same folder, and answers NameTaken only when all are taken.
    std::function<std::string(int)> numbered;
    int last = 0;

    static Publish Replacing() { return {}; }
    static Publish NeverReplacing() { return {Rule::NeverReplace, {}, {}, 0}; }
    static Publish ReplacingOnly(const FileIdentity& own) { return {Rule::ReplaceOwn, own, {}, 0}; }
    static Publish NumberingWhenTaken(std::function<std::string(int)> numbered, int last) {
        return {Rule::NeverReplace, {}, std::move(numbered), last};
    }
};

// How a write ended. Written: the file is complete under `path` (for a numbered name, the
// one it took), as `identity`.
// NameTaken: another file bears the name and was left alone; nothing was written.
// Failed: nothing was written, `failure` says what kind of fault stopped it and `reason`
// (Russian, without the path) says why.
struct FileWrite {
    enum class End { Written, NameTaken, Failed };
    End end = End::Failed;
    std::string path;
    core::Failure failure = core::Failure::SystemError;
    std::string reason;
    FileIdentity identity;

    bool written() const noexcept { return end == End::Written; }

    static FileWrite Fail(std::string path, core::Failure failure, std::string reason) {
        return {End::Failed, std::move(path), failure, std::move(reason), {}};
    }
};

}  // namespace kernel
