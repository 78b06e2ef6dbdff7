#include "platform/kernel/held_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

namespace kernel {

namespace {

// A slot is taken by compare-exchange, filled, then marked full; a signal handler reads
// only full slots, so it never sees half a name.
enum SlotState : int { kFree, kFilling, kFull };

struct Slot {
    std::atomic<int> state{kFree};
    std::atomic<int> fd{-1};
    int folder = -1;
    char name[256] = {};
};

// Put in place of a held file's descriptor by the handler: a thread still writing then
// writes nowhere, and no descriptor number is freed for another file meanwhile.
std::atomic<int> null_device{-1};

// Writes at once: the window's one job and a file ahead for each core, with room to spare.
std::array<Slot, 32> slots;

// Set by the handler before it removes the names. Files are written on other threads too,
// and those run on while the handler does: from then on a name is neither let go (its slot
// keeps it for the handler to remove) nor newly taken (the thread waits for the end).
std::atomic<bool> ending{false};

static_assert(std::atomic<int>::is_always_lock_free, "read from signal handlers");

extern "C" void RemoveAndEnd(int signal_number) {
    ending.store(true);
    RemoveHeldNames();
    // SA_RESETHAND has put back the default action; it takes place once this returns.
    ::raise(signal_number);
}

}  // namespace

HeldName::HeldName(int folder, std::string_view name) noexcept {
    while (ending.load())
        ::pause();  // the handler's thread ends the process in a moment
    if (name.empty() || name.size() >= sizeof Slot::name)
        return;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kFilling))
            continue;
        slots[i].folder = folder;
        slots[i].fd.store(-1);
        std::memcpy(slots[i].name, name.data(), name.size());
        slots[i].name[name.size()] = '\0';
        slots[i].state.store(kFull, std::memory_order_release);
        slot_ = int(i);
        return;
    }
}

void HeldName::SetDescriptor(int fd) noexcept {
    if (slot_ >= 0)
        slots[std::size_t(slot_)].fd.store(fd, std::memory_order_release);
}

void HeldName::Release() noexcept {
    if (slot_ >= 0 && !ending.load())
        slots[std::size_t(slot_)].state.store(kFree, std::memory_order_release);
    slot_ = -1;
}

void RemoveHeldNames() noexcept {
    const int null_fd = null_device.load();
    for (Slot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) != kFull)
            continue;
        if (const int fd = slot.fd.load(std::memory_order_acquire); fd >= 0) {
            if (null_fd < 0 || ::dup2(null_fd, fd) < 0)
                ::close(fd);
        }
        ::unlinkat(slot.folder, slot.name, 0);
    }
}

void RemoveHeldNamesOnEndingSignals() {
    if (null_device.load() < 0)
        null_device.store(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    // An int field, and a flag of the high bit.
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    ::sigemptyset(&action.sa_mask);
    // One handler at a time: the second signal waits until the first has removed the names.
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaddset(&action.sa_mask, signal_number);
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal the caller ignores (nohup, a background job's INT) stays ignored.
        struct sigaction before {};
        if (::sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal_number, &action, nullptr);
    }
}

void IgnoreFileSizeSignal() {
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace kernel
