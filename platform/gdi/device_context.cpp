/*
 * Reads and swaps a context's stretch mode; a mode outside 1 to 4 is refused and leaves the old
 * one.
 */
#include "platform/gdi/device_context.h"

namespace gdi {

int GetStretchBltMode(HDC dc) noexcept {
    return dc ? dc->stretch_mode() : 0;
}

int SetStretchBltMode(HDC dc, int mode) noexcept {
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    const int previous = dc->stretch_mode();
    dc->set_stretch_mode(mode);
    return previous;
}

}  // namespace gdi
