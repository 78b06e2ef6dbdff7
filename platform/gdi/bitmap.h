#pragma once

#include <cstdint>
#include <memory>

#include "core/result.h"

namespace gdi {

// A pixel as 0xAARRGGBB: in memory B, G, R, then A. In an opaque bitmap A is always 0xFF,
// the layout Qt paints as QImage::Format_RGB32 without a copy; a bitmap marked as having
// alpha keeps straight (not premultiplied) 8-bit alpha there, as Format_ARGB32 does.
using Pixel = std::uint32_t;

constexpr Pixel Rgb(int r, int g, int b) {
    return 0xFF000000u | (Pixel(r & 0xFF) << 16) | (Pixel(g & 0xFF) << 8) | Pixel(b & 0xFF);
}
constexpr Pixel Argb(int a, int r, int g, int b) {
    return (Pixel(a & 0xFF) << 24) | (Pixel(r & 0xFF) << 16) | (Pixel(g & 0xFF) << 8) |
           Pixel(b & 0xFF);
}
constexpr int AlphaOf(Pixel p) {
    return int(p >> 24);
}
constexpr int RedOf(Pixel p) {
    return int(p >> 16) & 0xFF;
}
constexpr int GreenOf(Pixel p) {
    return int(p >> 8) & 0xFF;
}
constexpr int BlueOf(Pixel p) {
    return int(p) & 0xFF;
}

// Read-only and writable looks at pixels that someone else owns; rows are top-down and
// `stride` pixels apart. `alpha` says that the fourth byte is straight alpha that may be
// below 0xFF; without it every pixel is opaque.
struct ConstBitmapView {
    const Pixel* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool alpha = false;
    const Pixel* row(int y) const { return pixels + std::ptrdiff_t(y) * stride; }
};
struct BitmapView {
    Pixel* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool alpha = false;
    Pixel* row(int y) const { return pixels + std::ptrdiff_t(y) * stride; }
    operator ConstBitmapView() const { return {pixels, width, height, stride, alpha}; }
};

// Whether any pixel of a view marked as having alpha is less than opaque.
bool HasTransparency(ConstBitmapView view) noexcept;

// The opaque handle by which a bitmap passes between modules, as GDI's HBITMAP does.
struct HBITMAP__;
using HBITMAP = const HBITMAP__*;

// A bitmap of 32-bit pixels that owns its memory. Move-only; its handle stays valid as
// long as the bitmap lives, also across moves.
class Bitmap {
public:
    // Refuses a side below 1 and sizes past core::limits before allocating.
    static core::Result<Bitmap> Create(int width, int height);
    // Pixels in memory that `owner` keeps alive (rows `width` apart), taken over without
    // a copy; the owner is released with the bitmap.
    static core::Result<Bitmap> Adopt(std::shared_ptr<void> owner, Pixel* pixels, int width,
                                      int height);

    Bitmap(Bitmap&&) noexcept;
    Bitmap& operator=(Bitmap&&) noexcept;
    ~Bitmap();

    int width() const noexcept;
    int height() const noexcept;
    Pixel* row(int y) noexcept;
    const Pixel* row(int y) const noexcept;
    BitmapView view() noexcept;
    ConstBitmapView view() const noexcept;
    // Fills every pixel; an opaque colour leaves the bitmap without alpha.
    void Fill(Pixel colour) noexcept;
    // Whether the fourth byte is straight alpha that may be below 0xFF. False for a new
    // bitmap: until it is marked, nothing reads its fourth byte.
    bool has_alpha() const noexcept;
    void set_alpha(bool alpha) noexcept;

    HBITMAP handle() const noexcept;

private:
    friend bool LookupBitmap(HBITMAP handle, ConstBitmapView* out);
    struct Storage;
    explicit Bitmap(std::unique_ptr<Storage> storage);
    // A registered bitmap over `pixels` kept alive by `owner`, or over memory of its own
    // when `pixels` is null.
    static core::Result<Bitmap> Make(int width, int height, std::shared_ptr<void> owner,
                                     Pixel* pixels);
    std::unique_ptr<Storage> storage_;
};

// The pixels behind a handle, or nothing for a null handle or one that names no living
// bitmap.
bool LookupBitmap(HBITMAP handle, ConstBitmapView* out);

}  // namespace gdi
