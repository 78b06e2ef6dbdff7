#pragma once

#include <cstdint>
#include <cstring>

// Passing over entropy-coded data. About one byte in a hundred of it is an FF with a stuffed
// zero after it, so a search that stops at every FF stops every hundred bytes or so; this
// one looks at sixteen bytes at a time and stops only where an FF is followed by something
// else (a restart marker, fill, or the marker after the data).
namespace codecs::jpeg {

// The first FF in [from, end) not followed by a stuffed zero, an FF that is the last byte
// included (what follows it is not known); `end` when there is none.
inline const std::uint8_t* FindUnstuffedFF(const std::uint8_t* from, const std::uint8_t* end) {
    using Sixteen = std::uint8_t __attribute__((vector_size(16)));
    Sixteen all_ff;
    std::memset(&all_ff, 0xFF, sizeof all_ff);
    const Sixteen zero{};
    const std::uint8_t* p = from;
    while (end - p > 16) {
        Sixteen here, after;
        std::memcpy(&here, p, 16);
        std::memcpy(&after, p + 1, 16);
        const auto hits = (here == all_ff) & (after != zero);
        std::uint64_t halves[2];
        std::memcpy(halves, &hits, sizeof halves);
        if ((halves[0] | halves[1]) != 0)
            break;
        p += 16;
    }
    for (; p < end; ++p)
        if (*p == 0xFF && (p + 1 == end || p[1] != 0))
            return p;
    return end;
}

}  // namespace codecs::jpeg
