/*
 * Builds the errors that the decoders return and holds the pixel steps they share. A decoder
 * passes the announced sides through CheckSize before it allocates, and once the pixels are read
 * as straight-alpha 0xAARRGGBB, FinishAlpha either keeps their alpha or flattens them through
 * CompositeInPlace. Nothing here keeps state between calls.
 */
#include "platform/codecs/decode_support.h"

#include <string>

#include "core/limits.h"
#include "core/plural.h"

namespace codecs::decode {

core::Error Empty() {
    return core::Fault(core::Failure::Empty);
}

// The reason is copied into a string because callers may pass a view of a temporary, as the Qt
// reader does with its error text.
core::Error Corrupt(std::string_view library_reason) {
    return core::Fault(core::Failure::Damaged, std::string(library_reason));
}

core::Error NotAPicture(std::string_view library_reason) {
    return core::Fault(core::Failure::NotAPicture, std::string(library_reason));
}

// `format` must not be null. "TGA" with "сжатие RLE" gives "Этот вид TGA не поддерживается (сжатие
// RLE)"; an empty reason drops the brackets.
core::Error Unsupported(const char* format, std::string_view library_reason) {
    std::string text = std::string("Этот вид ") + format + " не поддерживается";
    if (!library_reason.empty())
        text.append(" (").append(library_reason).append(")");
    return core::Error{core::Failure::Unsupported, std::string(library_reason), std::move(text)};
}

core::Error OutOfMemory() {
    return core::Fault(core::Failure::OutOfMemory);
}

core::Error TooLarge(std::int64_t width, std::int64_t height) {
    return core::Fail(core::Failure::TooLarge,
                      "Рисунок слишком большой: " + std::to_string(width) + " × " +
                          std::to_string(height) + " точек (не больше " +
                          std::to_string(core::limits::kMaxSide) + " по стороне и " +
                          core::CountOf(core::limits::kMaxPixels / 1'000'000, "мегапикселя",
                                        "мегапикселей", "мегапикселей") +
                          ")");
}

core::Status CheckSize(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1)
        return Corrupt();
    // Sides are 64-bit, so a TIFF's unsigned 4294967295 arrives here as a large number and not as
    // -1.
    if (!core::limits::SizeAllowed(width, height))
        return TooLarge(width, height);
    return core::Status::Ok();
}

core::Status CheckFilled(std::int64_t width, std::int64_t height, std::int64_t held) {
    // In pixels: 64 MB of 4-byte pixels, less a quarter for what else a drop holds.
    constexpr std::int64_t kSlack = 12'000'000;
    // With nothing held, 4000 × 3000 = 12,000,000 still passes and 4001 × 3000 does not; 8,000,000
    // held pixels raise the bound to 22,000,000.
    if (width * height <= held + held / 4 + kSlack)
        return core::Status::Ok();
    return core::Fail(core::Failure::TooLarge,
                      "В файле точек намного меньше заявленного размера " + std::to_string(width) +
                          " × " + std::to_string(height) + ": данных в нём на " +
                          core::CountOf(std::uint64_t(held), "точку", "точки", "точек"));
}

void CompositeInPlace(gdi::BitmapView pixels, gdi::Pixel background) noexcept {
    for (int y = 0; y < pixels.height; ++y) {
        gdi::Pixel* row = pixels.row(y);
        for (int x = 0; x < pixels.width; ++x) {
            const gdi::Pixel p = row[x];
            const int a = int(p >> 24);
            // An opaque pixel would come out of Over with the same colour, so it skips the
            // arithmetic. At alpha 128, a channel of 200 over 255 becomes (25600 + 32385 + 127) /
            // 255 = 227.
            row[x] =
                a == 255 ? p : Over(gdi::RedOf(p), gdi::GreenOf(p), gdi::BlueOf(p), a, background);
        }
    }
}

void FinishAlpha(gdi::Bitmap& pixels, const DecodeOptions& options) noexcept {
    if (!options.keep_alpha) {
        CompositeInPlace(pixels.view(), options.background);
        return;
    }
    // Marked first, so that the view tested next comes from a bitmap with alpha on; a wholly
    // opaque picture then loses the mark.
    pixels.set_alpha(true);
    pixels.set_alpha(gdi::HasTransparency(pixels.view()));
}

}  // namespace codecs::decode
