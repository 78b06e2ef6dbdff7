#pragma once

#include <cstddef>
#include <cstring>

namespace kernel {

// Copies `size` bytes; the two areas may overlap.
inline void RtlMoveMemory(void* destination, const void* source, std::size_t size) {
    if (size != 0)
        std::memmove(destination, source, size);
}

}  // namespace kernel
