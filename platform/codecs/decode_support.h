#pragma once

#include <cstdint>
#include <string_view>

#include "core/result.h"
#include "platform/codecs/codecs.h"
#include "platform/gdi/bitmap.h"

// What every decoder shares: the reasons it gives and the rule by which transparent
// pixels meet the background.
namespace codecs::decode {

// The reasons take the library's own words, when it gave some, in brackets after ours,
// so that a user and a bug report can tell one fault from another.
core::Error Empty();
core::Error Corrupt(std::string_view library_reason = {});
core::Error NotAPicture(std::string_view library_reason = {});
core::Error Unsupported(const char* format, std::string_view library_reason = {});
core::Error TooLarge(std::int64_t width, std::int64_t height);
core::Error OutOfMemory();

// Refuses a side below 1 (a broken header) and sizes past core::limits, before anyone
// allocates pixels for them.
core::Status CheckSize(std::int64_t width, std::int64_t height);

// Refuses a canvas of `width` × `height` whose data gives only `held` of its pixels (a
// small frame on a large screen, run-length data that skips or ends early), when holding
// the canvas would cost more than its own pixels justify: a drop may spend 1.25 times the
// 4-byte pixels a file holds and 64 MB besides.
core::Status CheckFilled(std::int64_t width, std::int64_t height, std::int64_t held);

// Straight alpha "over": a·c + (1 − a)·bg per channel, rounded to the nearest.
constexpr gdi::Pixel Over(int r, int g, int b, int a, gdi::Pixel background) {
    const int rest = 255 - a;
    return gdi::Rgb((a * r + rest * gdi::RedOf(background) + 127) / 255,
                    (a * g + rest * gdi::GreenOf(background) + 127) / 255,
                    (a * b + rest * gdi::BlueOf(background) + 127) / 255);
}

// The same for a colour already multiplied by its alpha: c + (1 − a)·bg.
constexpr gdi::Pixel OverPremultiplied(int r, int g, int b, int a, gdi::Pixel background) {
    const int rest = 255 - a;
    auto channel = [rest](int c, int bg) {
        const int v = c + (rest * bg + 127) / 255;
        return v > 255 ? 255 : v;
    };
    return gdi::Rgb(channel(r, gdi::RedOf(background)), channel(g, gdi::GreenOf(background)),
                    channel(b, gdi::BlueOf(background)));
}

// Reads every pixel of `pixels` as 0xAARRGGBB with straight alpha and replaces it by its
// composite over `background`.
void CompositeInPlace(gdi::BitmapView pixels, gdi::Pixel background) noexcept;

// For pixels read as 0xAARRGGBB with straight alpha: with `options.keep_alpha` marks the
// bitmap as having alpha when some pixel is less than opaque, else composites them over
// `options.background`.
void FinishAlpha(gdi::Bitmap& pixels, const DecodeOptions& options) noexcept;

// A colour multiplied by its alpha brought back to straight alpha, each channel the
// nearest to c · 255 ÷ a; a fully transparent pixel becomes 0.
constexpr gdi::Pixel Unpremultiply(int r, int g, int b, int a) {
    if (a == 0)
        return 0;
    auto channel = [a](int c) {
        const int v = (c * 255 + a / 2) / a;
        return v > 255 ? 255 : v;
    };
    return gdi::Argb(a, channel(r), channel(g), channel(b));
}

// What the parts of a canvas that the file leaves unset (outside a GIF's first frame,
// skipped by BMP runs) become: transparent when alpha is kept, else the background.
constexpr gdi::Pixel Unset(const DecodeOptions& options) {
    return options.keep_alpha ? gdi::Argb(0, 0, 0, 0) : options.background;
}

}  // namespace codecs::decode
