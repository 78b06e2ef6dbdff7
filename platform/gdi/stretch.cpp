#include "platform/gdi/device_context.h"

namespace gdi {

// Placeholder until the halftone resampler lands: refuses every call.
bool StretchBlt(HDC, int, int, int, int, HDC, int, int, int, int, std::uint32_t) noexcept {
    return false;
}

}  // namespace gdi
