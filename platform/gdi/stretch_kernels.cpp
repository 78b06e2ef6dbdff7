/*
 * Picks the blend loops at run time: one process-wide setting, detected at start-up and
 * replaceable through UseKernels, steers both pickers to the AVX2 copies or this file's own.
 */
#include <atomic>

#include "platform/gdi/stretch_kernels_body.h"

namespace gdi::detail {

namespace {

std::atomic<KernelSet> g_kernels{Avx2Runs() ? KernelSet::kAvx2 : KernelSet::kBaseline};

}  // namespace

bool Avx2Runs() noexcept {
    __builtin_cpu_init();  // this may run from a static initialiser, before libgcc's own
    return __builtin_cpu_supports("avx2");
}

bool UseKernels(KernelSet set) noexcept {
    // Refused before the store, since the pickers trust the setting without asking the processor
    // again.
    if (set == KernelSet::kAvx2 && !Avx2Runs())
        return false;
    g_kernels.store(set);
    return true;
}

BlendRowsFn PickBlendRows(int shift, bool premultiply) noexcept {
    // Relaxed suffices: the value publishes no other data.
    if (g_kernels.load(std::memory_order_relaxed) == KernelSet::kAvx2)
        return PickBlendRowsAvx2(shift, premultiply);
    return BlendRowsFor(shift, premultiply);
}

BlendColumnsFn PickBlendColumns(int shift, AlphaOut alpha) noexcept {
    if (g_kernels.load(std::memory_order_relaxed) == KernelSet::kAvx2)
        return PickBlendColumnsAvx2(shift, alpha);
    return BlendColumnsFor(shift, alpha);
}

}  // namespace gdi::detail
