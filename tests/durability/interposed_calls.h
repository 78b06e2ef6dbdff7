#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// This program's own fsync(2), syncfs(2) and write(2) stand in front of the C library's: each fsync
// is recorded with what the descriptor was at that moment, and the writes to one chosen
// descriptor follow a script. Both go on to the kernel through syscall(2).
namespace interposed {

struct Sync {
    ino_t inode = 0;
    bool folder = false;
    bool whole_file_system = false;  // syncfs(2): every file and folder of its file system
    std::string name;                // the descriptor's path when it was synced
    ino_t watched_inode = 0;         // what the watched path named then; 0 for nothing
};

// Starts recording anew; `watched` is the path each sync looks up.
void StartRecording(const std::filesystem::path& watched);
std::vector<Sync> Syncs();

// The answers of the next write(2) calls to `fd`, one per call: n > 0 writes at most n
// bytes, 0 writes nothing and returns 0, -e fails with errno e. Once the script is used
// up the writes go through whole. Calls() counts the calls to `fd` since.
void ScriptWritesTo(int fd, std::vector<int> answers);
int Calls();

// The bodies of this program's fsync(2), syncfs(2) and write(2).
void RecordSync(int fd, bool whole_file_system = false);
ssize_t ScriptedWrite(int fd, const void* data, std::size_t size);

}  // namespace interposed
