#pragma once

#include <cstddef>

namespace kernel {

// Asks the system to back the whole 2 MiB pages inside [at, at + bytes) with huge pages
// when they are first touched: a picture of tens of megabytes then costs a few hundred
// page faults instead of tens of thousands. Memory below that size, or a system that
// declines, is left as it is.
void PreferHugePages(void* at, std::size_t bytes) noexcept;

// Takes that back before the memory is touched, for memory filled a page of each row at a
// time, which huge pages would bring in whole at the first touch.
void KeepSmallPages(void* at, std::size_t bytes) noexcept;

}  // namespace kernel
