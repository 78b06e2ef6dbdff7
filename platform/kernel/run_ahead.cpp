/*
 * Answers how many bytes may be held: a nonzero g_cap wins, else a figure worked out once from
 * physical memory.
 */
#include "platform/kernel/run_ahead.h"

#include <unistd.h>

#include <atomic>

namespace kernel {

namespace {

constexpr std::size_t kMostAhead = std::size_t(1) << 30;

// 0: the machine's.
std::atomic<std::size_t> g_cap{0};

std::size_t MachineCap() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0)
        return kMostAhead / 4;  // a machine that does not say gets a modest share
    // Dividing first keeps the product small: 2097152 pages of 4096 bytes give 2 GB, cut to 1 GB.
    return std::min(kMostAhead, std::size_t(pages) / 4 * std::size_t(page_size));
}

}  // namespace

std::size_t RunAheadCap() noexcept {
    if (const std::size_t set = g_cap.load(); set > 0)
        return set;
    static const std::size_t machine = MachineCap();
    return machine;
}

// Each scope keeps the value it replaced, so nested ones must end in reverse order.
ScopedRunAheadCap::ScopedRunAheadCap(std::size_t bytes) noexcept : previous_(g_cap.load()) {
    g_cap.store(bytes);
}

ScopedRunAheadCap::~ScopedRunAheadCap() {
    g_cap.store(previous_);
}

}  // namespace kernel
