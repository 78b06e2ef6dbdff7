// The same loops as stretch_kernels.cpp for processors with AVX2, chosen at run time. The
// standard headers come before the target switch, so that none of their inline functions
// is compiled for AVX2 and then shared with the baseline code.
#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "platform/gdi/stretch_kernels_body.h"

namespace gdi::detail {

BlendRowsFn PickBlendRowsAvx2(int shift, bool premultiply) noexcept {
    return BlendRowsFor(shift, premultiply);
}

BlendColumnsFn PickBlendColumnsAvx2(int shift, AlphaOut alpha) noexcept {
    return BlendColumnsFor(shift, alpha);
}

}  // namespace gdi::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
