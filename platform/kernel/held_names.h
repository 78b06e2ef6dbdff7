#pragma once

#include <string_view>

// Names of half-made files this process holds (a temporary being written, a name reserved
// for a moment), so that a signal that ends the process can remove them first.
namespace kernel {

// Holds one name, relative to a folder descriptor that stays open while it is held; the
// name is let go when this ends. Names that do not fit the table (more writes at once than
// the program ever runs, or a name past 255 bytes) are simply not held.
class HeldName {
public:
    HeldName(int folder, std::string_view name) noexcept;
    HeldName(const HeldName&) = delete;
    HeldName& operator=(const HeldName&) = delete;
    ~HeldName() { Release(); }
    // The descriptor the file is open on: let go before the name is removed, since FUSE
    // keeps a file removed while open under a hidden name of its own, which a FAT stick's
    // daemon may never remove.
    void SetDescriptor(int fd) noexcept;
    // Lets go of the name: the file is published or removed by its owner.
    void Release() noexcept;

private:
    int slot_ = -1;
};

// Removes every held name. Async-signal-safe.
void RemoveHeldNames() noexcept;

// TERM, INT and HUP remove the held names, then end the process as the signal would have
// (the exit status a shell reports stays 128 + the signal). For a program without an event
// loop that could finish its file first.
void RemoveHeldNamesOnEndingSignals();

// A write past the process's file-size limit then fails with EFBIG, which is reported,
// instead of ending the process with SIGXFSZ.
void IgnoreFileSizeSignal();

}  // namespace kernel
