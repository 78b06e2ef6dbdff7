#pragma once

#include <cstdint>

// Every size limit of the program, stated once. Decoders, the canvas and the custom-size
// reader check these before they allocate anything.
namespace core::limits {

// A side as long as the widest formats (GIF, PNG in practice, BMP) reasonably write.
inline constexpr int kMaxSide = 65535;
// 16384 × 16384, 268 megapixels: every camera frame, 150 MP backs included; at 4 bytes a
// pixel, 1 GB.
inline constexpr std::int64_t kMaxPixels = std::int64_t(16384) * 16384;
// Progressive JPEGs keep all coefficients in memory while they decode.
inline constexpr std::int64_t kMaxProgressivePixels = 64'000'000;
inline constexpr int kMaxJpegScans = 500;
// Each scan of a progressive JPEG passes over the blocks of its components: this bounds the
// sum of those passes, in pixels, so that a file of many full-size scans is refused before
// it costs seconds (ordinary files of 64 MP need 500 to 900 million).
inline constexpr std::int64_t kMaxJpegScanPixels = 4'000'000'000;
// A dropped file is read into memory whole.
inline constexpr std::int64_t kMaxInputBytes = 256LL * 1024 * 1024;
// A custom target side: far above any screen, and a canvas of two of them stays a few GB.
inline constexpr int kMaxCustomSide = 16384;

// True when width × height is a size that may be allocated.
constexpr bool SizeAllowed(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
}

}  // namespace core::limits
