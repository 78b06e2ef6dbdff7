#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/kernel/file_write.h"

namespace kernel {

// A new file written piece by piece, so that nothing is ever half-written: Open makes a
// file in the target's folder, Write appends to it through a small buffer, Commit syncs it
// and gives it its name by the rule of `publish`; a file that is not committed (a failure,
// an early return) is removed when the AtomicFile goes.
//
// Where the file system offers it (ext4, XFS, Btrfs, tmpfs) the file has no name at all
// until Commit (O_TMPFILE), so nothing is left whatever ends the process. Elsewhere it is
// a hidden temporary ".NAME.XXXXXX.part", locked while it is written and removed on any
// failure, by the ending signals (RemoveHeldNamesOnEndingSignals) and, when the
// process was killed, by the next start-up (RemoveStaleTemporaries).
//
// The first failure is kept: later writes do nothing, and Commit answers it.
class AtomicFile {
public:
    // `path` is UTF-8. A failure to make the temporary shows in failed() and Commit().
    static AtomicFile Open(const std::string& path);

    AtomicFile(AtomicFile&&) noexcept;
    AtomicFile& operator=(AtomicFile&&) noexcept;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // Appends `bytes`; false once the file has failed.
    bool Write(std::span<const std::uint8_t> bytes);
    // Overwrites bytes already written, from `offset` on, for a header finished last;
    // false once the file has failed or when the bytes would reach past its end.
    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // The bytes written so far.
    std::uint64_t size() const noexcept;
    bool failed() const noexcept;

    // Syncs the file, so that a later Commit only gives it its name; false when that
    // failed, which Commit then answers. Writes after it are not allowed.
    bool Finish();
    // Syncs the file and publishes it under its name; the end of the write, Written only
    // when the complete file bears the name. Only the first call does anything.
    FileWrite Commit(const Publish& publish);
    // The same under the name `path`, which must lie in the folder it was opened in: a
    // file written before its name was chosen.
    FileWrite CommitAs(const std::string& path, const Publish& publish);

private:
    struct State;
    explicit AtomicFile(std::unique_ptr<State> state) noexcept;
    std::unique_ptr<State> state_;
};

// Writes the bytes under `path` (UTF-8) as one AtomicFile: nothing is ever half-written,
// and the file takes its name by the rule of `publish`.
FileWrite WriteFile(const std::string& path, std::span<const std::uint8_t> bytes,
                    const Publish& publish);

// Removes what copies of the program that were killed while writing left in `folder`: the
// temporaries of its naming that no running copy holds locked. Answers how many went.
int RemoveStaleTemporaries(const std::string& folder);

}  // namespace kernel
