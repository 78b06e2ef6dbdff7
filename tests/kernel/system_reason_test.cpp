/*
 * Provokes real system faults and checks what FailureOf and SystemReason make of the errno they
 * leave. A table pairs each fault with its expected code and words; its calls follow the system
 * convention of a negative result with errno set, which ErrnoOf turns into a number. The full and
 * read-only disks are a tiny tmpfs mounted by SetUp, so the program needs the right to mount.
 * Table order matters: the remount as read-only comes last, since the full-disk case must still
 * write there.
 */
#include "platform/kernel/system_reason.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/write_all.h"

namespace {

namespace fs = std::filesystem;

class SystemReasonTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "uzh-reason-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        std::ofstream(dir_ / "file") << "x";
        fs::create_directory(dir_ / "folder");
        fs::create_directory(dir_ / "small");
        // Mounting needs the test's own mount namespace (the test program runs in one).
        ASSERT_EQ(::mount("tmpfs", (dir_ / "small").c_str(), "tmpfs", 0, "size=8k"), 0)
            << std::strerror(errno);
        // Set after the mount is known to have worked: a failed ASSERT leaves SetUp early, and
        // TearDown, which runs even then, must not unmount what was never mounted.
        mounted_ = true;
    }
    // The unmount comes first because a mount point cannot be removed. MNT_DETACH takes it out of
    // the tree even if something still uses it.
    void TearDown() override {
        if (mounted_)
            ::umount2((dir_ / "small").c_str(), MNT_DETACH);
        fs::remove_all(dir_);
    }
    // The errno that `call` left when it failed; 0 when it did not fail.
    static int ErrnoOf(const std::function<int()>& call) {
        errno = 0;
        // errno counts just after a negative result, since a call that succeeds may leave any
        // value in it.
        return call() < 0 ? errno : 0;
    }
    fs::path dir_;
    bool mounted_ = false;
};

// The faults users meet, each made to happen: the kind the program tells by, and the words
// they are shown.
TEST_F(SystemReasonTest, TheFaultsUsersMeetAreNamedInPlainWords) {
    // Named strings, because the calls below capture them by reference and run later, in the loop.
    const std::string file = (dir_ / "file").string();
    const std::string folder = (dir_ / "folder").string();
    const std::string small = (dir_ / "small").string();
    struct Case {
        const char* what;
        std::function<int()> call;
        core::Failure code;
        const char* reason;
    };
    // The name too long has 300 letters, where Linux allows 255 bytes for one name.
    const Case cases[] = {
        {"a name that is taken", [&] { return ::mkdir(folder.c_str(), 0777); },
         core::Failure::NameTaken, "такое имя уже занято"},
        {"a missing file", [&] { return ::open((folder + "/none").c_str(), O_RDONLY); },
         core::Failure::NotFound, "файл или папка не найдены"},
        {"a file as a folder", [&] { return ::mkdir((file + "/Pic").c_str(), 0777); },
         core::Failure::NotFound, "часть пути не является папкой"},
        {"a folder as a file", [&] { return ::open(folder.c_str(), O_WRONLY); },
         core::Failure::NotAFile, "это папка, а не файл"},
        {"a name too long", [&] { return ::mkdir((dir_ / std::string(300, 'a')).c_str(), 0777); },
         core::Failure::BadName, "слишком длинное имя"},
        {"a full disk",
         [&] {
             const int fd = ::open((small + "/big").c_str(), O_WRONLY | O_CREAT, 0600);
             // 65536 bytes against a disk of 8192, so the write runs out of space partway.
             const std::vector<std::uint8_t> block(64 * 1024, 'x');
             const int error = kernel::WriteAll(fd, block);
             ::close(fd);
             // WriteAll returns the error number, 0 for success. It goes into errno after close,
             // which could overwrite it, to fit what ErrnoOf expects.
             errno = error;
             return error != 0 ? -1 : 0;
         },
         core::Failure::NoSpace, "на диске нет места"},
        {"too many open files",
         [&] {
             rlimit old{};
             ::getrlimit(RLIMIT_NOFILE, &old);
             // The limit is one above the highest descriptor allowed. With 0, 1 and 2 in use the
             // next would be 3, which is refused. Keeping the hard limit lets an ordinary user
             // raise the soft one again.
             const rlimit few{3, old.rlim_max};
             ::setrlimit(RLIMIT_NOFILE, &few);
             const int fd = ::open(file.c_str(), O_RDONLY);
             // Saved at once, as setrlimit and close may change errno before it is put back.
             const int error = errno;
             ::setrlimit(RLIMIT_NOFILE, &old);
             if (fd >= 0)
                 ::close(fd);
             errno = error;
             return fd;
         },
         core::Failure::SystemError, "открыто слишком много файлов"},
        {"a read-only disk",
         [&] {
             if (::mount(nullptr, small.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=8k") != 0)
                 return 0;  // the case then fails: no errno
             return ::mkdir((small + "/Pic").c_str(), 0777);
         },
         core::Failure::ReadOnly, "диск доступен только для чтения"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int error = ErrnoOf(c.call);
        // Without this check a call that unexpectedly succeeded would go on to test the words for
        // error 0.
        ASSERT_NE(error, 0) << "the fault did not happen";
        EXPECT_EQ(kernel::FailureOf(error), c.code) << "errno " << error;
        EXPECT_EQ(kernel::SystemReason(error), c.reason) << "errno " << error;
    }
}

// A fault without words of our own still tells which one it was.
TEST_F(SystemReasonTest, AnyOtherFaultGivesItsNumberAndTheSystemsText) {
    const int error = ErrnoOf([] { return ::close(-1); });  // EBADF
    ASSERT_EQ(error, EBADF);
    EXPECT_EQ(kernel::FailureOf(error), core::Failure::SystemError);
    const std::string reason = kernel::SystemReason(error);
    EXPECT_NE(reason.find(std::to_string(EBADF)), std::string::npos) << reason;
    // Compared with strerror at run time, because the system's text depends on the locale.
    EXPECT_NE(reason.find(std::strerror(EBADF)), std::string::npos) << reason;
}

}  // namespace
