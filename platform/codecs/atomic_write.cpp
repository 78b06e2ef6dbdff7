#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <new>
#include <string>
#include <utility>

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
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    ~TemporaryName() {
        if (!kept_)
            ::unlinkat(folder_, name_.c_str(), 0);
    }
    const char* c_str() const noexcept { return name_.c_str(); }
    void Keep() noexcept { kept_ = true; }

private:
    int folder_;
    std::string name_;
    bool kept_ = false;
};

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

kernel::FileWrite Failure(const std::string& path, const char* what, int error) {
    return kernel::FileWrite::Fail(path, std::string(what) + ": " + kernel::SystemReason(error));
}

std::string RandomSuffix() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char noise[6] = {};
    if (::getrandom(noise, sizeof noise, GRND_NONBLOCK) != ssize_t(sizeof noise)) {
        // No entropy yet (early boot): the clock and a counter still make clashes rare,
        // and O_EXCL turns the rare clash into a retry.
        static unsigned counter = 0;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        unsigned long mix = std::uint64_t(now.tv_nsec) ^ (std::uint64_t(::getpid()) << 20) ^
                            (++counter * 0x9E3779B9u);
        for (unsigned char& byte : noise) {
            byte = static_cast<unsigned char>(mix);
            mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
            mix ^= mix >> 29;
        }
    }
    std::string suffix;
    for (unsigned char byte : noise)
        suffix += kLetters[byte % (sizeof kLetters - 1)];
    return suffix;
}

// ".<name>.XXXXXX.part", with the name cut short (at a character boundary) so that the
// whole stays within the file system's 255 bytes.
std::string TemporaryNameFor(const std::string& name) {
    constexpr std::size_t kMaxName = 255;
    constexpr std::size_t kExtra = 1 + 1 + 6 + 5;
    std::size_t keep = std::min(name.size(), kMaxName - kExtra);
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
        if (::fstatat(folder, name, &there, AT_SYMLINK_NOFOLLOW) == 0) {
            // Only the file we wrote may go; the check and the rename are moments apart.
            if (!S_ISREG(there.st_mode) || kernel::IdentityOf(there) != publish.own)
                return EEXIST;
            return ::renameat(folder, temporary, folder, name) == 0 ? 0 : errno;
        }
        if (errno != ENOENT)
            return errno;
    }
    if (publish.rule == Rule::Replace)
        return ::renameat(folder, temporary, folder, name) == 0 ? 0 : errno;
    return kernel::RenameWithoutReplacing(folder, temporary, folder, name);
}

kernel::FileWrite WriteThroughTemporary(const std::string& path,
                                        std::span<const std::uint8_t> bytes,
                                        const kernel::Publish& publish) {
    const SplitPath parts = Split(path);
    if (parts.name.empty() || parts.name == "." || parts.name == "..")
        return kernel::FileWrite::Fail(path, "не указано имя файла");
    UniqueFd folder(::open(parts.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return Failure(path, "папка недоступна", errno);

    std::string temporary_name;
    UniqueFd file;
    for (int attempt = 0; attempt < 100 && file.get() < 0; ++attempt) {
        temporary_name = TemporaryNameFor(parts.name);
        // 0666 so that the umask alone decides, as for any new file.
        file = UniqueFd(::openat(folder.get(), temporary_name.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.get() < 0 && errno != EEXIST)
            return Failure(path, "не удалось создать файл", errno);
    }
    if (file.get() < 0)
        return Failure(path, "не удалось создать файл", EEXIST);
    // Moving the name cannot throw, so the temporary is owned from here on.
    TemporaryName temporary(folder.get(), std::move(temporary_name));

    if (int error = kernel::WriteAll(file.get(), bytes); error != 0)
        return Failure(path, "ошибка записи", error);
    if (::fsync(file.get()) != 0)
        return Failure(path, "ошибка записи на диск", errno);
    struct stat written {};
    if (::fstat(file.get(), &written) != 0)
        return Failure(path, "ошибка записи на диск", errno);
    if (int error = file.Close(); error != 0)
        return Failure(path, "ошибка записи на диск", error);
    if (int error = PublishName(folder.get(), temporary.c_str(), parts.name.c_str(), publish);
        error != 0) {
        if (error == EEXIST)
            return {kernel::FileWrite::End::NameTaken, path, kernel::SystemReason(EEXIST), {}};
        return Failure(path, "не удалось поставить файл на место", error);
    }
    temporary.Keep();
    // Makes the new name itself durable; file systems that cannot sync a folder say EINVAL.
    if (::fsync(folder.get()) != 0 && errno != EINVAL)
        return Failure(path, "ошибка записи на диск", errno);
    return {kernel::FileWrite::End::Written, path, {}, kernel::IdentityOf(written)};
}

}  // namespace

kernel::FileWrite WriteFile(const std::string& path, std::span<const std::uint8_t> bytes,
                            const kernel::Publish& publish) {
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
