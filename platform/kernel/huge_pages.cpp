#include "platform/kernel/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace kernel {

namespace {

constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
// Below a few huge pages the faults saved are too few to matter.
constexpr std::size_t kLeastBytes = 8 * kHugePage;

// The whole huge pages inside [at, at + bytes) advised `advice`.
void Advise(void* at, std::size_t bytes, int advice) noexcept {
    if (bytes < kLeastBytes)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t from = (begin + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t to = (begin + bytes) / kHugePage * kHugePage;
    if (to > from)
        (void)::madvise(reinterpret_cast<void*>(from), to - from, advice);
}

}  // namespace

void PreferHugePages(void* at, std::size_t bytes) noexcept {
    Advise(at, bytes, MADV_HUGEPAGE);
}

void KeepSmallPages(void* at, std::size_t bytes) noexcept {
    Advise(at, bytes, MADV_NOHUGEPAGE);
}

}  // namespace kernel
