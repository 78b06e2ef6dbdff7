#pragma once

#include <cstdint>

#include "platform/gdi/bitmap.h"

namespace gdi {

// Stretch modes as GDI numbers them.
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

// The one raster operation the program uses: copy the source.
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;

// Draws into one selected bitmap and carries a stretch mode. Coordinates given to
// StretchBlt on this context are logical: by default one unit is one pixel of the bitmap,
// but a context can be given a logical size that is mapped onto the whole bitmap, so a
// picture held at a reduced scale is still addressed in its own full-size pixels.
class DeviceContext {
public:
    DeviceContext() = default;
    explicit DeviceContext(Bitmap* target) : target_(target) {}
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Selects the bitmap that drawing goes into (or none); resets the logical size.
    void Select(Bitmap* target) noexcept {
        target_ = target;
        logical_width_ = logical_height_ = 0;
    }
    Bitmap* selected() const noexcept { return target_; }

    int stretch_mode() const noexcept { return stretch_mode_; }
    void set_stretch_mode(int mode) noexcept { stretch_mode_ = mode; }

    // Logical size of the selected bitmap; 0 × 0 means the bitmap's own size.
    void SetLogicalSize(int width, int height) noexcept {
        logical_width_ = width;
        logical_height_ = height;
    }
    int logical_width() const noexcept {
        return logical_width_ > 0 ? logical_width_ : (target_ ? target_->width() : 0);
    }
    int logical_height() const noexcept {
        return logical_height_ > 0 ? logical_height_ : (target_ ? target_->height() : 0);
    }

private:
    Bitmap* target_ = nullptr;
    int stretch_mode_ = BLACKONWHITE;
    int logical_width_ = 0;
    int logical_height_ = 0;
};

using HDC = DeviceContext*;

// The stretch mode of a context, or 0 for a null context.
int GetStretchBltMode(HDC dc) noexcept;
// Sets the stretch mode and answers the previous one, or 0 for a null context or an
// unknown mode.
int SetStretchBltMode(HDC dc, int mode) noexcept;

// Copies the source rectangle onto the destination rectangle, scaling it: in HALFTONE mode
// a shrink is an exact area average and an enlargement is bilinear, in the other modes the
// nearest source pixel is taken. Destination pixels that map to a place outside the source
// bitmap stay as they were; nothing outside the destination rectangle changes. Answers
// false for a null context, a context without a bitmap, a side below 1 or another raster
// operation than SRCCOPY.
bool StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                int src_width, int src_height, std::uint32_t rop) noexcept;

}  // namespace gdi
