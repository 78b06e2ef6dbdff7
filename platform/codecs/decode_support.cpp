#include "platform/codecs/decode_support.h"

#include <string>

#include "core/limits.h"

namespace codecs::decode {

core::Error Empty() {
    return core::Fail("Файл пустой");
}

core::Error Corrupt() {
    return core::Fail("Файл обрезан или повреждён");
}

core::Error NotAPicture() {
    return core::Fail("Это не рисунок или формат не поддерживается");
}

core::Error Unsupported(const char* format) {
    return core::Fail(std::string("Этот вид ") + format + " не поддерживается");
}

core::Error TooLarge(std::int64_t width, std::int64_t height) {
    return core::Fail("Рисунок слишком большой: " + std::to_string(width) + " × " +
                      std::to_string(height) + " точек (не больше " +
                      std::to_string(core::limits::kMaxSide) + " по стороне и " +
                      std::to_string(core::limits::kMaxPixels / 1'000'000) + " мегапикселей)");
}

core::Status CheckSize(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1)
        return Corrupt();
    if (!core::limits::SizeAllowed(width, height))
        return TooLarge(width, height);
    return core::Status::Ok();
}

void CompositeInPlace(gdi::BitmapView pixels, gdi::Pixel background) noexcept {
    for (int y = 0; y < pixels.height; ++y) {
        gdi::Pixel* row = pixels.row(y);
        for (int x = 0; x < pixels.width; ++x) {
            const gdi::Pixel p = row[x];
            const int a = int(p >> 24);
            row[x] =
                a == 255 ? p : Over(gdi::RedOf(p), gdi::GreenOf(p), gdi::BlueOf(p), a, background);
        }
    }
}

}  // namespace codecs::decode
