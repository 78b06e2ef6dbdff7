// StretchBlt with random rectangles, logical sizes and modes: it must never touch a pixel
// outside the destination rectangle, and never read or write out of bounds.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/one_worker.h"
#include "platform/gdi/device_context.h"

namespace {

// Deals out the input as bounded numbers, two bytes each, the high one first. When fewer than two
// are left the value is 0 and the result is `lo`, so a short input still runs to the end.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    int Next(int lo, int hi) {  // in [lo, hi]
        int value = 0;
        if (at + 1 < size)
            value = data[at] << 8 | data[at + 1];
        at += 2;
        return lo + value % (hi - lo + 1);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    // The order of these calls decides what each byte means; moving one changes what a saved input
    // tests.
    const int sw = in.Next(1, 300), sh = in.Next(1, 300);
    const int dw = in.Next(1, 300), dh = in.Next(1, 300);
    auto src = gdi::Bitmap::Create(sw, sh);
    auto dst = gdi::Bitmap::Create(dw, dh);
    if (!src.ok() || !dst.ok())
        std::abort();
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            src->row(y)[x] = gdi::Rgb(x * 7 + y, y * 3, x ^ y);
    // One colour everywhere lets a stray write show as a changed pixel.
    constexpr gdi::Pixel kSentinel = gdi::Rgb(1, 2, 3);
    dst->Fill(kSentinel);

    gdi::DeviceContext src_dc(&src.value()), dst_dc(&dst.value());
    if (in.Next(0, 1))
        src_dc.SetLogicalSize(in.Next(1, 1200), in.Next(1, 1200));
    gdi::SetStretchBltMode(&dst_dc, in.Next(1, 4));
    // The ranges reach past surfaces of at most 300 pixels and include empty and negative sizes,
    // so clipping is exercised too.
    const int x = in.Next(-50, 350), y = in.Next(-50, 350);
    const int w = in.Next(-5, 400), h = in.Next(-5, 400);
    const int sx = in.Next(-50, 1300), sy = in.Next(-50, 1300);
    const int sww = in.Next(-5, 1300), shh = in.Next(-5, 1300);
    gdi::StretchBlt(&dst_dc, x, y, w, h, &src_dc, sx, sy, sww, shh, gdi::SRCCOPY);

    for (int row = 0; row < dh; ++row)
        for (int col = 0; col < dw; ++col) {
            // With x = -50 and w = 60, columns 0 to 9 are inside. A width or height of 0 or less
            // puts no pixel inside, so the destination must then stay untouched.
            const bool inside =
                w > 0 && h > 0 && col >= x && col < x + w && row >= y && row < y + h;
            if (!inside && dst->row(row)[col] != kSentinel)
                std::abort();
        }
    return 0;
}
