/*
 * Writes files so that their final name shows either what was there before or the complete new
 * contents. Bytes go to a temporary in the target's own folder, are synced, and take the final
 * name by a rename. AtomicFile is used in the order Open, Write or WriteAt, Commit; its State
 * keeps the first failure, after which further writes are refused and Commit returns that failure.
 * WriteFile runs the whole sequence for bytes already in memory, and the last two functions turn
 * its outcome into a core::Status.
 */
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/codecs/atomic_file.h"
#include "platform/codecs/codecs.h"
#include "platform/kernel/move_file.h"
#include "platform/kernel/system_reason.h"
#include "platform/kernel/unique_fd.h"
#include "platform/kernel/write_all.h"

namespace codecs {

using kernel::UniqueFd;

namespace {

// The temporary is unlinked on every way out unless Keep() was called.
class TemporaryName {
public:
    TemporaryName(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
    // A copy would unlink the same name a second time, perhaps while the other one is still in
    // use.
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    ~TemporaryName() {
        if (!kept_)
            ::unlinkat(folder_, name_.c_str(), 0);
    }
    const char* c_str() const noexcept { return name_.c_str(); }
    void Keep() noexcept { kept_ = true; }

private:
    // Borrowed, not closed here: the descriptor must stay open until the destructor has run.
    int folder_;
    std::string name_;
    bool kept_ = false;
};

struct SplitPath {
    std::string folder;
    std::string name;
};

// "a/b.png" splits into "a" and "b.png", "b.png" into "." and "b.png", and "/b.png" into "/" and
// "b.png". A path ending in a slash gives an empty name, which Open refuses.
SplitPath Split(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

kernel::FileWrite Failure(const std::string& path, const char* what, int error) {
    return kernel::FileWrite::Fail(path, std::string(what) + ": " + kernel::SystemReason(error));
}

std::string RandomSuffix() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char noise[6] = {};
    // GRND_NONBLOCK makes the call fail instead of waiting for the system's random pool.
    if (::getrandom(noise, sizeof noise, GRND_NONBLOCK) != ssize_t(sizeof noise)) {
        // No entropy yet (early boot): the clock and a counter still make clashes rare,
        // and O_EXCL turns the rare clash into a retry.
        static unsigned counter = 0;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // The process id separates processes that read the same time, and the counter separates
        // calls within one process.
        unsigned long mix = std::uint64_t(now.tv_nsec) ^ (std::uint64_t(::getpid()) << 20) ^
                            (++counter * 0x9E3779B9u);
        for (unsigned char& byte : noise) {
            byte = static_cast<unsigned char>(mix);
            mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
            // Brings high bits down, since the next byte is taken from the lowest eight.
            mix ^= mix >> 29;
        }
    }
    std::string suffix;
    // The subtraction leaves out the terminating zero, so there are 62 characters to pick from:
    // byte 200 gives index 14, the letter "O".
    for (unsigned char byte : noise)
        suffix += kLetters[byte % (sizeof kLetters - 1)];
    return suffix;
}

// ".<name>.XXXXXX.part", with the name cut short (at a character boundary) so that the
// whole stays within the file system's 255 bytes.
std::string TemporaryNameFor(const std::string& name) {
    constexpr std::size_t kMaxName = 255;
    // Two dots, six random characters and ".part" make 13, which leaves 242 bytes for the name.
    constexpr std::size_t kExtra = 1 + 1 + 6 + 5;
    std::size_t keep = std::min(name.size(), kMaxName - kExtra);
    // If the first byte left out continues a character, the cut would split it, so the cut moves
    // back to where that character starts. A long name of one ASCII letter followed by two-byte
    // letters is cut at 241 instead of 242.
    while (keep > 0 && keep < name.size() && (std::uint8_t(name[keep]) & 0xC0) == 0x80)
        --keep;
    // Appended step by step: GCC 12 warns falsely (-Wrestrict) on "." + string.
    std::string temporary = ".";
    temporary.append(name, 0, keep);
    temporary += '.';
    temporary += RandomSuffix();
    temporary += ".part";
    return temporary;
}

// Gives the complete temporary its name by the rule of `publish`: 0, the errno of a
// failure, or EEXIST when the name is taken by a file the rule leaves alone.
int PublishName(int folder, const char* temporary, const char* name,
                const kernel::Publish& publish) {
    using Rule = kernel::Publish::Rule;
    if (publish.rule == Rule::ReplaceOwn) {
        struct stat there {};
        // A symbolic link is examined itself, not its target, so it counts as no regular file and
        // is left alone.
        if (::fstatat(folder, name, &there, AT_SYMLINK_NOFOLLOW) == 0) {
            // Only the file we wrote may go; the check and the rename are moments apart.
            if (!S_ISREG(there.st_mode) || kernel::IdentityOf(there) != publish.own)
                return EEXIST;
            return ::renameat(folder, temporary, folder, name) == 0 ? 0 : errno;
        }
        // When our earlier file is gone, the name is treated as free and falls through to the
        // rename that does not replace, so a file appearing in the meantime survives.
        if (errno != ENOENT)
            return errno;
    }
    if (publish.rule == Rule::Replace)
        return ::renameat(folder, temporary, folder, name) == 0 ? 0 : errno;
    return kernel::RenameWithoutReplacing(folder, temporary, folder, name);
}

// Writes bigger than this go to the file as they are; smaller ones are gathered first.
constexpr std::size_t kBufferBytes = std::size_t(1) << 20;

}  // namespace

// Lives on the heap, so moving an AtomicFile moves just the pointer and references to the State
// stay valid.
struct AtomicFile::State {
    std::string path;
    SplitPath parts;
    UniqueFd folder;
    UniqueFd file;
    std::optional<TemporaryName> temporary;  // after `folder`, so it goes first
    std::vector<std::uint8_t> buffer;
    // Counts the bytes accepted by Write, including those still in `buffer`.
    std::uint64_t size = 0;
    std::optional<kernel::FileWrite> end;  // the first failure, or how Commit ended

    // Returns false in every case so that callers can record a failure and leave in one statement.
    // A later error does not overwrite the first, which is the one worth reporting.
    bool Fail(const char* what, int error) {
        if (!end)
            end = Failure(path, what, error);
        return false;
    }
    kernel::FileWrite Ended(const char* what, int error) {
        Fail(what, error);
        return *end;
    }
    bool Flush() {
        if (end)
            return false;
        if (int error = kernel::WriteAll(file.get(), buffer); error != 0)
            return Fail("ошибка записи", error);
        buffer.clear();
        return true;
    }
};

AtomicFile::AtomicFile(std::unique_ptr<State> state) noexcept : state_(std::move(state)) {}
AtomicFile::AtomicFile(AtomicFile&&) noexcept = default;
AtomicFile& AtomicFile::operator=(AtomicFile&&) noexcept = default;
// Defaulted here, where State is complete, because destroying the unique_ptr needs its full
// definition.
AtomicFile::~AtomicFile() = default;

// Failures are not returned separately: the file comes back with `end` set, and Commit reports it.
AtomicFile AtomicFile::Open(const std::string& path) {
    auto state = std::make_unique<State>();
    State& s = *state;
    s.path = path;
    s.parts = Split(path);
    AtomicFile file(std::move(state));
    if (s.parts.name.empty() || s.parts.name == "." || s.parts.name == "..") {
        s.end = kernel::FileWrite::Fail(path, "не указано имя файла");
        return file;
    }
    // The later steps work relative to this descriptor, so they stay in the same folder even if
    // its path is renamed meanwhile.
    s.folder = UniqueFd(::open(s.parts.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (s.folder.get() < 0) {
        s.Fail("папка недоступна", errno);
        return file;
    }
    std::string temporary_name;
    for (int attempt = 0; attempt < 100 && s.file.get() < 0; ++attempt) {
        temporary_name = TemporaryNameFor(s.parts.name);
        // 0666 so that the umask alone decides, as for any new file.
        s.file = UniqueFd(::openat(s.folder.get(), temporary_name.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        // A name clash alone is worth another random suffix; other errors would most likely
        // repeat.
        if (s.file.get() < 0 && errno != EEXIST) {
            s.Fail("не удалось создать файл", errno);
            return file;
        }
    }
    if (s.file.get() < 0) {
        s.Fail("не удалось создать файл", EEXIST);
        return file;
    }
    // Moving the name cannot throw, so the temporary is owned from here on.
    s.temporary.emplace(s.folder.get(), std::move(temporary_name));
    return file;
}

bool AtomicFile::Write(std::span<const std::uint8_t> bytes) {
    State& s = *state_;
    if (s.end)
        return false;
    // Gathered bytes must reach the file before newer ones. With 900 KiB held, a write of 200 KiB
    // flushes first and is then gathered. A write of 1 MiB or more finds the buffer empty or
    // flushes it here, so writing it directly below keeps the order.
    if (s.buffer.size() + bytes.size() > kBufferBytes && !s.Flush())
        return false;
    if (bytes.size() >= kBufferBytes) {
        if (int error = kernel::WriteAll(s.file.get(), bytes); error != 0)
            return s.Fail("ошибка записи", error);
    } else {
        // Reserved at the first small write and kept by clear(), so later inserts do not
        // reallocate.
        if (s.buffer.capacity() < kBufferBytes)
            s.buffer.reserve(kBufferBytes);
        s.buffer.insert(s.buffer.end(), bytes.begin(), bytes.end());
    }
    s.size += bytes.size();
    return true;
}

bool AtomicFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    State& s = *state_;
    // Only bytes already written can be changed. Subtracting avoids overflow in offset + size:
    // with 100 bytes written, 11 bytes at offset 90 are refused. A range refusal records no
    // failure, so the file remains usable. The flush puts gathered bytes into the file before they
    // are overwritten.
    if (s.end || offset > s.size || bytes.size() > s.size - offset || !s.Flush())
        return false;
    while (!bytes.empty()) {
        // pwrite leaves the file position alone, so the next Write still appends at the end.
        const ssize_t wrote = ::pwrite(s.file.get(), bytes.data(), bytes.size(), off_t(offset));
        if (wrote < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would otherwise loop forever, so it is reported as an input/output
        // error.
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

kernel::FileWrite AtomicFile::Commit(const kernel::Publish& publish) {
    State& s = *state_;
    // A repeated call returns the stored outcome without touching the disk.
    if (s.end)
        return *s.end;
    const std::string& path = s.path;
    if (!s.Flush())
        return *s.end;
    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // an incomplete file.
    if (::fsync(s.file.get()) != 0)
        return s.Ended("ошибка записи на диск", errno);
    // Taken while the descriptor is still open. The caller gets this identity with the outcome,
    // and ReplaceOwn compares against such a value to recognise the file.
    struct stat written {};
    if (::fstat(s.file.get(), &written) != 0)
        return s.Ended("ошибка записи на диск", errno);
    // Closing can report a write error too, so it is checked before the file gets its name.
    if (int error = s.file.Close(); error != 0)
        return s.Ended("ошибка записи на диск", error);
    if (int error =
            PublishName(s.folder.get(), s.temporary->c_str(), s.parts.name.c_str(), publish);
        error != 0) {
        // A taken name has an outcome of its own, so callers can tell it from a real failure. The
        // temporary is still unlinked, as Keep() has not been called.
        if (error == EEXIST)
            s.end = {kernel::FileWrite::End::NameTaken, path, kernel::SystemReason(EEXIST), {}};
        else
            s.Fail("не удалось поставить файл на место", error);
        return *s.end;
    }
    // The rename has used up the temporary name, so the destructor has nothing of ours left to
    // remove.
    s.temporary->Keep();
    // Makes the new name itself durable; file systems that cannot sync a folder say EINVAL.
    if (::fsync(s.folder.get()) != 0 && errno != EINVAL)
        return s.Ended("ошибка записи на диск", errno);
    s.end = {kernel::FileWrite::End::Written, path, {}, kernel::IdentityOf(written)};
    return *s.end;
}

namespace {

kernel::FileWrite WriteThroughTemporary(const std::string& path,
                                        std::span<const std::uint8_t> bytes,
                                        const kernel::Publish& publish) {
    AtomicFile file = AtomicFile::Open(path);
    // The result can be ignored because Commit returns the recorded failure.
    file.Write(bytes);
    return file.Commit(publish);
}

}  // namespace

kernel::FileWrite WriteFile(const std::string& path, std::span<const std::uint8_t> bytes,
                            const kernel::Publish& publish) {
    // Unwinding destroys the AtomicFile first, so running out of memory also removes the
    // temporary.
    try {
        return WriteThroughTemporary(path, bytes, publish);
    } catch (const std::bad_alloc&) {
        return kernel::FileWrite::Fail(path, "не хватило памяти, чтобы записать файл");
    }
}

core::Status AsStatus(const kernel::FileWrite& write) {
    if (write.written())
        return core::Status::Ok();
    return core::Fail("Не удалось записать файл «" + write.path + "»: " + write.reason);
}

core::Status WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    return AsStatus(WriteFile(path, bytes, kernel::Publish::Replacing()));
}

}  // namespace codecs
