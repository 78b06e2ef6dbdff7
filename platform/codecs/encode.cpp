/*
 * Checks a picture, encodes it in the chosen format and returns the bytes or writes them to a
 * file. Both EncodeToFile overloads go through EncodeToMemory, so the whole output exists before
 * WriteFile is called, and a picture that fails to encode never gets that far.
 */
#include <new>

#include "core/limits.h"
#include "platform/codecs/codecs.h"
#include "platform/codecs/encode_formats.h"

namespace codecs {

namespace {

// What the encoders may take for granted: a non-null pointer, at least one pixel each way, and
// rows that do not overlap.
core::Status CheckPixels(gdi::ConstBitmapView pixels) {
    if (pixels.pixels == nullptr || pixels.width < 1 || pixels.height < 1)
        return core::Fail("Нечего сохранять: рисунок пуст");
    // Stride is in pixels. With width 10 and stride 8, the second row would begin inside the
    // first; negative strides are refused here too.
    if (pixels.stride < pixels.width)
        return core::Fail("Нельзя сохранить рисунок: строки пикселей перекрываются");
    if (!core::limits::SizeAllowed(pixels.width, pixels.height))
        return core::Fail("Рисунок " + std::to_string(pixels.width) + " × " +
                          std::to_string(pixels.height) + " слишком велик для сохранения");
    return core::Status::Ok();
}

core::Result<encode::Bytes> Dispatch(Format format, gdi::ConstBitmapView pixels) {
    switch (format) {
        case Format::Bmp:
            return encode::Bmp(pixels);
        case Format::Jpeg:
            return encode::Jpeg(pixels);
        case Format::Gif:
            return encode::Gif(pixels);
        case Format::Tiff:
            return encode::Tiff(pixels);
        case Format::Png:
            return encode::Png(pixels);
    }
    // Reached only by a value outside the cases above, for instance an integer cast to Format.
    return core::Fail("Неизвестный формат файла");
}

}  // namespace

core::Result<std::vector<std::uint8_t>> EncodeToMemory(Format format, gdi::ConstBitmapView pixels) {
    if (core::Status checked = CheckPixels(pixels); !checked)
        return checked.error();
    // The output buffers grow inside library callbacks too; running out of memory there is
    // turned into a value by each callback, and here for everything else.
    try {
        return Dispatch(format, pixels);
    } catch (const std::bad_alloc&) {
        return core::Fail("Не хватило памяти, чтобы сохранить рисунок");
    }
}

kernel::FileWrite EncodeToFile(Format format, gdi::ConstBitmapView pixels, const std::string& path,
                               const kernel::Publish& publish) {
    // The encoder's reason is passed on together with the path.
    core::Result<std::vector<std::uint8_t>> bytes = EncodeToMemory(format, pixels);
    if (!bytes)
        return kernel::FileWrite::Fail(path, bytes.reason());
    return WriteFile(path, bytes.value(), publish);
}

core::Status EncodeToFile(Format format, gdi::ConstBitmapView pixels, const std::string& path) {
    return AsStatus(EncodeToFile(format, pixels, path, kernel::Publish::Replacing()));
}

}  // namespace codecs
