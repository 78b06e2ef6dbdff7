/*
 * Builds FAT, exFAT and NTFS images, mounts them through FUSE, and takes the daemon or the
 * kernel's cached inodes away from under a test. Outside tools run as child processes, and a
 * failed step comes back as an assertion result with its reason. MountFuse has to come before
 * PullFuse, which finds the daemon by the mount point on its command line.
 */
#include "tests/filing/fuse_mounts.h"

#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <ios>
#include <iterator>
#include <string>

#include "tests/filing/processes.h"

namespace filing_test {

namespace fs = std::filesystem;

namespace {

// Puts both output streams into the failure, since a tool may explain itself on either.
testing::AssertionResult Ran(const Start& start) {
    const Ended ended = Run(start);
    if (ended.status == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << start.arguments[0] << " ended " << ended.status << ": " << ended.err << ended.out;
}

}  // namespace

const char* NameOf(Fuse kind) {
    return kind == Fuse::Fat ? "FAT (fusefat)" : "exFAT (exfat-fuse)";
}

testing::AssertionResult MountFuse(Fuse kind, const fs::path& image, const fs::path& point,
                                   int megabytes) {
    {
        // resize_file needs an existing file; opening it for output also empties an image left
        // there before.
        std::ofstream(image, std::ios::binary).close();
        std::error_code error;
        // Widened before the shift, so that 2048 megabytes and more do not overflow an int; the
        // usual 64 give 67108864 bytes.
        fs::resize_file(image, std::uintmax_t(megabytes) << 20, error);
        fs::create_directories(point, error);
        if (error)
            return testing::AssertionFailure() << image << ": " << error.message();
    }
    if (kind == Fuse::Fat) {
        if (auto made = Ran(Start({"mkfs.vfat", "-F", "32", image.string()})); !made)
            return made;
        if (auto mounted = Ran(Start({"fusefat", "-o", "rw+", image.string(), point.string()}));
            !mounted)
            return mounted;
    } else if (kind == Fuse::Ntfs) {
        if (auto made = Ran(Start({"mkntfs", "--force", "--quick", image.string()})); !made)
            return made;
        if (auto mounted = Ran(Start({"ntfs-3g", image.string(), point.string()})); !mounted)
            return mounted;
    } else {
        if (auto made = Ran(Start({"mkfs.exfat", image.string()})); !made)
            return made;
        // exfat-fuse run by root wants a block device: a loop device over the image, let go
        // at once so that it goes when the file system does.
        const Ended loop = Run(Start({"losetup", "--find", "--show", image.string()}));
        if (loop.status != 0)
            return testing::AssertionFailure() << "losetup: " << loop.err;
        // Drops the newline after the device name that losetup prints; without one, find returns
        // npos and the whole text is kept.
        const std::string device = loop.out.substr(0, loop.out.find('\n'));
        // Kept rather than returned at once, so that the loop device is detached after a failed
        // mount too.
        const testing::AssertionResult mounted =
            Ran(Start({"mount.exfat-fuse", device, point.string()}));
        (void)Run(Start({"losetup", "--detach", device}));
        if (!mounted)
            return mounted;
    }
    // Asks the kernel what is really at the point: a plain folder would report the file system
    // beneath it, and the test would run there unnoticed.
    struct statfs info {};
    constexpr long kFuseMagic = 0x65735546;
    if (::statfs(point.c_str(), &info) != 0 || info.f_type != kFuseMagic)
        return testing::AssertionFailure() << point << " is not a FUSE mount";
    return testing::AssertionSuccess();
}

// Kills the daemon, then waits for statfs to fail with ENOTCONN, the kernel's answer for a FUSE
// mount whose daemon is gone.
testing::AssertionResult PullFuse(const fs::path& point) {
    // The daemon is the process that names the mount point on its command line.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        // Only the entries of /proc named by digits alone are processes.
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string command;
        try {
            std::ifstream in(entry.path() / "cmdline", std::ios::binary);
            command.assign(std::istreambuf_iterator<char>(in), {});
        } catch (const std::ios_base::failure&) {
            continue;  // the process ended while its command line was read: not the daemon
        }
        // Arguments in cmdline are separated by zero bytes. With one on both sides the point
        // matches as a whole argument, so "/tmp/x/stick" is not found in "/tmp/x/stick.img". The
        // kill runs only after a match.
        std::string point_argument = point.string();
        point_argument.push_back('\0');
        if (command.find(std::string(1, '\0') + point_argument) == std::string::npos ||
            ::kill(std::stoi(pid), SIGKILL) != 0)
            continue;
        // 2000 tries 5 ms apart allow about ten seconds.
        for (int tries = 0; tries < 2000; ++tries) {
            struct statfs info {};
            if (::statfs(point.c_str(), &info) != 0 && errno == ENOTCONN)
                return testing::AssertionSuccess();
            ::usleep(5000);
        }
        return testing::AssertionFailure() << point << " still answers after its daemon died";
    }
    return testing::AssertionFailure() << "no FUSE daemon serves " << point;
}

// The sync comes first because the kernel drops only clean objects; "2" frees cached directory
// entries and inodes.
testing::AssertionResult ForgetUnusedFiles() {
    ::sync();
    std::ofstream caches("/proc/sys/vm/drop_caches");
    caches << "2\n";
    // Sends the text to the kernel now, so that a refusal shows in the stream's state below and is
    // not lost when the stream closes.
    caches.flush();
    if (!caches)
        return testing::AssertionFailure() << "cannot write /proc/sys/vm/drop_caches";
    return testing::AssertionSuccess();
}

}  // namespace filing_test
