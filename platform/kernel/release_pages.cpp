/*
 * Shrinks a byte range to the whole pages inside it and drops those with madvise.
 */
#include "platform/kernel/release_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace kernel {

void ReleasePages(void* at, std::size_t bytes) noexcept {
    static const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(at);
    // With 4096-byte pages, 10000 bytes at 5000 give 8192 to 12288, one page.
    const std::uintptr_t from = (begin + page - 1) / page * page;
    const std::uintptr_t to = (begin + bytes) / page * page;
    if (to > from)
        (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

}  // namespace kernel
