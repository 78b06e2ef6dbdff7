/*
 * Compresses the picture in a single TurboJPEG call on the calling thread, then copies the
 * library's buffer into the returned vector; smart pointers release handle and buffer on every way
 * out.
 */
#include <turbojpeg.h>

#include <limits>
#include <memory>

#include "platform/codecs/encode_formats.h"

namespace codecs::encode {

namespace {

constexpr int kQuality = 75;

struct TjHandleDeleter {
    void operator()(void* handle) const noexcept { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjHandleDeleter>;

struct TjBufferDeleter {
    void operator()(unsigned char* buffer) const noexcept { tjFree(buffer); }
};
using TjBuffer = std::unique_ptr<unsigned char, TjBufferDeleter>;

// Without a handle TurboJPEG still reports why it could not make one.
core::Error JpegFailure(void* handle) {
    const char* why = tjGetErrorStr2(handle);
    // Copies the library's text into a string, so the message outlives the handle.
    return core::Fail(std::string("Не удалось записать JPEG: ") + (why ? why : "ошибка"));
}

}  // namespace

core::Result<Bytes> Jpeg(gdi::ConstBitmapView pixels) {
    // TurboJPEG takes the row pitch as an int of bytes, so a stride of 536,870,911 pixels still
    // fits; widening first keeps this product from overflowing.
    if (std::int64_t(pixels.stride) * 4 > std::numeric_limits<int>::max())
        return core::Fail("Рисунок слишком широк для файла JPEG");
    TjHandle handle(tjInitCompress());
    if (!handle)
        return JpegFailure(nullptr);
    // The pixels are B, G, R, unused in memory: TurboJPEG reads that layout directly.
    const auto* source = reinterpret_cast<const unsigned char*>(pixels.pixels);
    // Null makes TurboJPEG allocate the output itself.
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    const int status = tjCompress2(handle.get(), source, pixels.width, pixels.stride * 4,
                                   pixels.height, TJPF_BGRX, &raw, &size, TJSAMP_420, kQuality, 0);
    // Owned before the status check, so a failed call's buffer is freed too.
    TjBuffer buffer(raw);
    if (status != 0)
        return JpegFailure(handle.get());
    return Bytes(buffer.get(), buffer.get() + size);
}

}  // namespace codecs::encode
