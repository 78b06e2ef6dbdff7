#pragma once

#include <cstddef>

namespace kernel {

// Gives the whole pages inside [at, at + bytes) back to the system: their contents are
// never read again, and a page touched later comes back filled with zeros. The parts of a
// page at either end are kept.
void ReleasePages(void* at, std::size_t bytes) noexcept;

}  // namespace kernel
