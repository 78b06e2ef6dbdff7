/*
 * Notes the state of a descriptor at each fsync and syncfs, and shortens or fails writes to one
 * chosen descriptor. The C functions at the end forward to RecordSync and ScriptedWrite; a test
 * prepares them with StartRecording and ScriptWritesTo, then reads Syncs and Calls. One mutex
 * guards the state they share.
 */
#include "tests/durability/interposed_calls.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <deque>
#include <mutex>
#include <system_error>

namespace interposed {
namespace {

std::mutex guard;
std::vector<Sync> syncs;
std::filesystem::path watched_path;
int scripted_fd = -1;
std::deque<int> script;
int calls = 0;

// 0 stands for an empty path or one that stat cannot reach, so a watched name that does not exist
// yet is recorded as 0.
ino_t InodeOf(const std::filesystem::path& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

}  // namespace

void StartRecording(const std::filesystem::path& watched) {
    const std::lock_guard lock(guard);
    syncs.clear();
    watched_path = watched;
}

std::vector<Sync> Syncs() {
    const std::lock_guard lock(guard);
    return syncs;
}

void ScriptWritesTo(int fd, std::vector<int> answers) {
    const std::lock_guard lock(guard);
    scripted_fd = fd;
    script.assign(answers.begin(), answers.end());
    calls = 0;
}

int Calls() {
    const std::lock_guard lock(guard);
    return calls;
}

// Called by the fsync and write below.
void RecordSync(int fd, bool whole_file_system) {
    Sync sync;
    sync.whole_file_system = whole_file_system;
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        sync.inode = info.st_ino;
        sync.folder = S_ISDIR(info.st_mode);
    }
    // The link gives the descriptor's path at this moment. With an error code a failed lookup
    // leaves the name empty instead of throwing out of fsync.
    std::error_code error;
    sync.name = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    const std::lock_guard lock(guard);
    sync.watched_inode = InodeOf(watched_path);
    syncs.push_back(sync);
}

ssize_t ScriptedWrite(int fd, const void* data, std::size_t size) {
    std::size_t allowed = size;
    {
        const std::lock_guard lock(guard);
        // Empty writes are neither counted nor given an answer from the script.
        if (fd == scripted_fd && size > 0) {
            // A loop that never stops would spin here: after many calls the write fails,
            // so that the test ends and the count shows it.
            if (++calls > 1000) {
                errno = EIO;
                return -1;
            }
            if (!script.empty()) {
                const int answer = script.front();
                script.pop_front();
                if (answer < 0) {
                    errno = -answer;
                    return -1;
                }
                // An answer of 400 to a write of 1000 bytes passes on 400, and the caller has to
                // come back for the other 600.
                allowed = std::min(size, static_cast<std::size_t>(answer));
                if (allowed == 0)
                    return 0;
            }
        }
    }
    // The lock is released by now, so a slow write holds up no other thread. Calling write here
    // would come straight back to this function.
    return ::syscall(SYS_write, fd, data, allowed);
}

}  // namespace interposed

// Declared by <unistd.h>; defined here, they take the C library's place in this program.
extern "C" int fsync(int fd) {
    // Recorded before the kernel syncs, so the entry is there even when the sync then fails.
    interposed::RecordSync(fd);
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int syncfs(int fd) {
    interposed::RecordSync(fd, true);
    return static_cast<int>(::syscall(SYS_syncfs, fd));
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    return interposed::ScriptedWrite(fd, data, size);
}
