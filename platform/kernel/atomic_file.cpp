#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/paths.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/held_names.h"
#include "platform/kernel/system_reason.h"
#include "platform/kernel/temporary_names.h"
#include "platform/kernel/unique_fd.h"
#include "platform/kernel/write_all.h"

namespace kernel {

namespace {

struct SplitPath {
    std::string folder;
    std::string name;
};

SplitPath Split(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

FileWrite Failure(const std::string& path, const char* what, int error) {
    // Rights were settled when the file was made; fusefat answers a write to a full stick
    // so.
    if (error == EPERM && std::string_view(what) == "ошибка записи")
        return FileWrite::Fail(
            path, core::Failure::NoSpace,
            "ошибка записи: файловая система отказала в записи (возможно, на диске нет "
            "места)");
    return FileWrite::Fail(path, FailureOf(error), std::string(what) + ": " + SystemReason(error));
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` in `folder` is still the file `fd` is open on.
bool StillNamed(int folder, const std::string& name, int fd) {
    struct stat by_name {
    }, by_fd{};
    return ::fstatat(folder, name.c_str(), &by_name, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &by_fd) == 0 && SameFile(by_name, by_fd);
}

bool Unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// What a failed publish says. The file system's own lack is told as such: a FAT stick
// through FUSE answers EPERM to a hard link, where nobody lacks any right.
std::string PublishReason(int error) {
    if (Unsupported(error) || error == EPERM)
        return "файловая система этой папки не умеет переименовывать файлы";
    return SystemReason(error);
}

core::Failure PublishFailure(int error) {
    if (Unsupported(error) || error == EPERM)
        return core::Failure::Unsupported;
    return FailureOf(error);
}

std::string ProcPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Writes bigger than this go to the file as they are; smaller ones are gathered first.
constexpr std::size_t kBufferBytes = std::size_t(1) << 20;

}  // namespace

struct AtomicFile::State {
    std::string path;
    SplitPath parts;
    UniqueFd folder;  // O_PATH: a drop box that may not be listed is opened too
    UniqueFd file;
    std::string temporary;  // empty while the file has no name
    std::optional<HeldName> held;
    std::vector<std::uint8_t> buffer;
    std::uint64_t size = 0;
    std::optional<FileWrite> end;          // the first failure, or how Commit ended
    std::optional<FileIdentity> finished;  // synced, as it was then

    ~State() { RemoveTemporary(); }

    bool Fail(const char* what, int error) {
        if (!end)
            end = Failure(path, what, error);
        return false;
    }
    FileWrite Ended(const char* what, int error) {
        Fail(what, error);
        RemoveTemporary();
        return *end;
    }
    bool Flush() {
        if (end)
            return false;
        if (int error = WriteAll(file.get(), buffer); error != 0)
            return Fail("ошибка записи", error);
        buffer.clear();
        return true;
    }

    bool OpenUnnamed();
    bool OpenNamed();
    bool NameRefused(int error);
    bool FailName();
    int PublishAs(const std::string& name, const Publish& publish);
    int NameTheUnnamed();
    int Reserve(const std::string& name);
    int SyncFolder();
    void RemoveTemporary() noexcept;
};

bool AtomicFile::State::OpenUnnamed() {
    // 0666 so that the umask alone decides, as for any new file.
    UniqueFd made(::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!made)
        return false;  // not offered here: the named way says what else stands in the way
    // It is named through /proc later; without /proc it could never be named.
    struct stat by_proc {
    }, by_fd{};
    if (::stat(ProcPath(made.get()).c_str(), &by_proc) != 0 || ::fstat(made.get(), &by_fd) != 0 ||
        !SameFile(by_proc, by_fd))
        return false;
    file = std::move(made);
    return true;
}

bool AtomicFile::State::OpenNamed() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryNameFor(parts.name);
        // Held before it is made: a signal that comes while a slow file system (FUSE)
        // makes it is handled as soon as the call returns.
        held.emplace(folder.get(), name);
        UniqueFd made(
            ::openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!made) {
            const int error = errno;
            held.reset();
            if (error == EEXIST)
                continue;
            if (NameRefused(error))
                return FailName();
            return Fail("не удалось создать файл", error);
        }
        held->SetDescriptor(made.get());
        // The lock tells a start-up's sweep that this one is being written. The sweep may
        // have taken a temporary that was not locked yet: then its name is gone, and
        // another is made.
        (void)::flock(made.get(), LOCK_EX);
        if (!StillNamed(folder.get(), name, made.get())) {
            held.reset();
            continue;
        }
        temporary = std::move(name);
        file = std::move(made);
        return true;
    }
    return Fail("не удалось создать файл", EEXIST);
}

// Whether a create that failed so failed for characters of the name that the file system
// does not take: FAT through FUSE answers EPERM, exFAT through FUSE ENOENT, the kernel's
// own EINVAL, where nobody lacks a right and nothing is missing. Told when the name holds
// such characters and a plain name is taken in the same folder.
bool AtomicFile::State::NameRefused(int error) {
    if ((error != EPERM && error != EACCES && error != ENOENT && error != EINVAL) ||
        core::CharactersFatRefuses(parts.name).empty())
        return false;
    const std::string plain = TemporaryNameFor("name");
    held.emplace(folder.get(), plain);
    UniqueFd made(
        ::openat(folder.get(), plain.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (made)
        (void)::unlinkat(folder.get(), plain.c_str(), 0);
    held.reset();
    return bool(made);
}

bool AtomicFile::State::FailName() {
    std::string listed;
    for (const char c : core::CharactersFatRefuses(parts.name))
        listed.append(listed.empty() ? "«" : ", «").append(1, c).append("»");
    if (!end)
        end = FileWrite::Fail(path, core::Failure::BadName,
                              "в имени есть знаки, которых не принимает этот диск: " + listed);
    return false;
}

// 0, or the errno of the failure; EEXIST when the name is taken by a file the rule leaves
// alone.
int AtomicFile::State::PublishAs(const std::string& name, const Publish& publish) {
    using Rule = Publish::Rule;
    const int at = folder.get();
    if (temporary.empty()) {
        // linkat never replaces: the unnamed file takes a free name or none.
        if (publish.rule == Rule::NeverReplace)
            return ::linkat(AT_FDCWD, ProcPath(file.get()).c_str(), at, name.c_str(),
                            AT_SYMLINK_FOLLOW) == 0
                       ? 0
                       : errno;
        // Replacing needs a rename, which needs a name to rename from.
        if (const int error = NameTheUnnamed(); error != 0)
            return error;
    }
    const char* from = temporary.c_str();
    if (publish.rule == Rule::ReplaceOwn) {
        struct stat there {};
        if (::fstatat(at, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
            // Only the file we wrote may go; the check and the rename are moments apart.
            if (!S_ISREG(there.st_mode) || !StillTheFile(publish.own, IdentityOf(there)))
                return EEXIST;
            return ::renameat(at, from, at, name.c_str()) == 0 ? 0 : errno;
        }
        if (errno != ENOENT)
            return errno;
    }
    if (publish.rule == Rule::Replace)
        return ::renameat(at, from, at, name.c_str()) == 0 ? 0 : errno;

    if (::renameat2(at, from, at, name.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (!Unsupported(errno))
        return errno;
    // NTFS through FUSE, some network file systems: a hard link fails when the name is
    // taken.
    if (::linkat(at, from, at, name.c_str(), 0) == 0) {
        if (::unlinkat(at, from, 0) != 0) {
            const int error = errno;
            ::unlinkat(at, name.c_str(), 0);  // back to one name, the temporary
            return error;
        }
        return 0;
    }
    if (errno != EPERM && errno != EMLINK && !Unsupported(errno))
        return errno;
    // FAT and exFAT through FUSE have neither.
    return Reserve(name);
}

// Gives the unnamed file a temporary name, locked and held as OpenNamed's are.
int AtomicFile::State::NameTheUnnamed() {
    (void)::flock(file.get(), LOCK_EX);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryNameFor(parts.name);
        held.emplace(folder.get(), name);
        held->SetDescriptor(file.get());
        if (::linkat(AT_FDCWD, ProcPath(file.get()).c_str(), folder.get(), name.c_str(),
                     AT_SYMLINK_FOLLOW) != 0) {
            const int error = errno;
            held.reset();
            if (error == EEXIST)
                continue;
            return error;
        }
        temporary = std::move(name);
        return 0;
    }
    return EEXIST;
}

// The way for file systems that can neither rename without replacing nor link: the name
// is taken by an exclusive create, which fails when it is taken, and the complete file is
// renamed over that reservation of our own. The rename replaces only the empty file made
// here a moment before: its identity is checked first, while its descriptor is held, so
// that its inode cannot go to another file meanwhile. A program that put a file of its own
// under the name between the create and the check is told by the identity, and its file
// stays; the rename itself follows the check at once, and a file system that offers no
// way to rename without replacing leaves no way to close that last moment.
int AtomicFile::State::Reserve(const std::string& name) {
    const int at = folder.get();
    UniqueFd reservation(::openat(at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!reservation)
        return errno;
    HeldName held_reservation(at, name);
    held_reservation.SetDescriptor(reservation.get());
    struct stat reserved {};
    if (::fstat(reservation.get(), &reserved) != 0) {
        const int error = errno;
        ::unlinkat(at, name.c_str(), 0);
        return error;
    }
    struct stat there {};
    if (::fstatat(at, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
        IdentityOf(there) != IdentityOf(reserved)) {
        held_reservation.Release();
        return EEXIST;  // another program's file now bears the name: it stays
    }
    if (::renameat(at, temporary.c_str(), at, name.c_str()) != 0) {
        const int error = errno;
        if (StillNamed(at, name, reservation.get()))
            ::unlinkat(at, name.c_str(), 0);
        return error;
    }
    return 0;
}

int AtomicFile::State::SyncFolder() {
    UniqueFd readable(::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!readable) {
        // A drop box may not be opened for reading; syncing its file system makes the new
        // name durable all the same.
        if (errno == EACCES && ::syncfs(file.get()) == 0)
            return 0;
        return errno;
    }
    // File systems that cannot sync a folder say EINVAL.
    if (::fsync(readable.get()) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

void AtomicFile::State::RemoveTemporary() noexcept {
    // Closed first: FUSE keeps a file removed while open as a hidden ".fuse_hidden…" until
    // it is closed.
    (void)file.Close();
    if (!temporary.empty())
        ::unlinkat(folder.get(), temporary.c_str(), 0);
    temporary.clear();
    held.reset();
}

AtomicFile::AtomicFile(std::unique_ptr<State> state) noexcept : state_(std::move(state)) {}
AtomicFile::AtomicFile(AtomicFile&&) noexcept = default;
AtomicFile& AtomicFile::operator=(AtomicFile&&) noexcept = default;
AtomicFile::~AtomicFile() = default;

AtomicFile AtomicFile::Open(const std::string& path) {
    auto state = std::make_unique<State>();
    State& s = *state;
    s.path = path;
    s.parts = Split(path);
    AtomicFile file(std::move(state));
    if (s.parts.name.empty() || s.parts.name == "." || s.parts.name == "..") {
        s.end = FileWrite::Fail(path, core::Failure::BadName, "не указано имя файла");
        return file;
    }
    // Only a name is needed: a drop box (mode 733) may be written to but not listed.
    s.folder = UniqueFd(::open(s.parts.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!s.folder) {
        s.Fail("папка недоступна", errno);
        return file;
    }
    if (!s.OpenUnnamed())
        (void)s.OpenNamed();
    return file;
}

bool AtomicFile::Write(std::span<const std::uint8_t> bytes) {
    State& s = *state_;
    if (s.end || s.finished)
        return false;
    if (s.buffer.size() + bytes.size() > kBufferBytes && !s.Flush())
        return false;
    if (bytes.size() >= kBufferBytes) {
        if (int error = WriteAll(s.file.get(), bytes); error != 0)
            return s.Fail("ошибка записи", error);
    } else {
        // Grown as it fills, so that the many small files of a batch written side by side
        // hold no more than their bytes.
        s.buffer.insert(s.buffer.end(), bytes.begin(), bytes.end());
    }
    s.size += bytes.size();
    return true;
}

bool AtomicFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    State& s = *state_;
    if (s.end || s.finished || offset > s.size || bytes.size() > s.size - offset || !s.Flush())
        return false;
    while (!bytes.empty()) {
        const ssize_t wrote = ::pwrite(s.file.get(), bytes.data(), bytes.size(), off_t(offset));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return s.Fail("ошибка записи", wrote < 0 ? errno : EIO);
        bytes = bytes.subspan(std::size_t(wrote));
        offset += std::uint64_t(wrote);
    }
    return true;
}

std::uint64_t AtomicFile::size() const noexcept {
    return state_->size;
}

bool AtomicFile::failed() const noexcept {
    return state_->end.has_value() && !state_->end->written();
}

bool AtomicFile::Finish() {
    State& s = *state_;
    if (s.finished)
        return true;
    if (s.end)
        return false;
    if (!s.Flush())
        return false;
    std::vector<std::uint8_t>().swap(s.buffer);
    if (::fsync(s.file.get()) != 0)
        return s.Fail("ошибка записи на диск", errno);
    const std::optional<FileIdentity> written = IdentityOfOpen(s.file.get());
    if (!written)
        return s.Fail("ошибка записи на диск", errno);
    // A network file system reports a failed write-back when a descriptor closes; a
    // duplicate is closed, so that the lock stays with the file until it has its name.
    {
        UniqueFd duplicate(::fcntl(s.file.get(), F_DUPFD_CLOEXEC, 0));
        if (!duplicate)
            return s.Fail("ошибка записи на диск", errno);
        if (const int error = duplicate.Close(); error != 0)
            return s.Fail("ошибка записи на диск", error);
    }
    s.finished = *written;
    return true;
}

FileWrite AtomicFile::CommitAs(const std::string& path, const Publish& publish) {
    State& s = *state_;
    if (!s.end) {
        const SplitPath parts = Split(path);
        if (parts.folder != s.parts.folder || parts.name.empty() || parts.name == "." ||
            parts.name == "..") {
            s.end = FileWrite::Fail(path, core::Failure::BadName,
                                    "не указано имя файла в папке записи");
            s.RemoveTemporary();
            return *s.end;
        }
        s.path = path;
        s.parts = parts;
    }
    return Commit(publish);
}

FileWrite AtomicFile::Commit(const Publish& publish) {
    State& s = *state_;
    if (s.end) {
        if (!s.end->written())
            s.RemoveTemporary();
        return *s.end;
    }
    if (!Finish()) {
        s.RemoveTemporary();
        return *s.end;
    }
    const FileIdentity written = *s.finished;

    std::string path = s.path;
    int error = s.PublishAs(s.parts.name, publish);
    for (int number = 2; error == EEXIST && publish.numbered && number <= publish.last; ++number) {
        path = publish.numbered(number);
        error = s.PublishAs(Split(path).name, publish);
    }
    if (error != 0) {
        s.RemoveTemporary();
        if (error == EEXIST)
            s.end = {FileWrite::End::NameTaken,
                     path,
                     core::Failure::NameTaken,
                     SystemReason(EEXIST),
                     {}};
        else
            s.end = FileWrite::Fail(path, PublishFailure(error),
                                    "не удалось поставить файл на место: " + PublishReason(error));
        return *s.end;
    }
    s.temporary.clear();  // it is the file's name now
    s.held.reset();
    // Makes the new name itself durable.
    if (const int synced = s.SyncFolder(); synced != 0)
        s.end = FileWrite::Fail(path, FailureOf(synced),
                                "ошибка записи на диск: " + SystemReason(synced));
    else
        // The identity the named file has: a FAT stick's driver stamps the file's time anew
        // when it takes its name, and a later re-save must know its own file by it.
        s.end = {FileWrite::End::Written,
                 path,
                 core::Failure::SystemError,
                 {},
                 IdentityOfOpen(s.file.get()).value_or(written)};
    (void)s.file.Close();  // its data was synced and its close checked above
    return *s.end;
}

FileWrite WriteFile(const std::string& path, std::span<const std::uint8_t> bytes,
                    const Publish& publish) {
    try {
        AtomicFile file = AtomicFile::Open(path);
        file.Write(bytes);
        return file.Commit(publish);
    } catch (const std::bad_alloc&) {
        return FileWrite::Fail(path, core::Failure::OutOfMemory,
                               "не хватило памяти, чтобы записать файл");
    }
}

}  // namespace kernel
