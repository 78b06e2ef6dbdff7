#pragma once

#include <cstdint>
#include <memory>

#include "core/result.h"

namespace gdi {

// A pixel as 0xFFRRGGBB: in memory B, G, R and an unused byte kept at 0xFF, which is
// the layout Qt paints as QImage::Format_RGB32 without a copy.
using Pixel = std::uint32_t;

constexpr Pixel Rgb(int r, int g, int b) {
    return 0xFF000000u | (Pixel(r & 0xFF) << 16) | (Pixel(g & 0xFF) << 8) | Pixel(b & 0xFF);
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
// `stride` pixels apart.
struct ConstBitmapView {
    const Pixel* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    const Pixel* row(int y) const { return pixels + std::ptrdiff_t(y) * stride; }
};
struct BitmapView {
    Pixel* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    Pixel* row(int y) const { return pixels + std::ptrdiff_t(y) * stride; }
    operator ConstBitmapView() const { return {pixels, width, height, stride}; }
};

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
    void Fill(Pixel colour) noexcept;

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
