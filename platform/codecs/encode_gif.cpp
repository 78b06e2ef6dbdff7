#include <gif_lib.h>

#include <memory>
#include <new>
#include <string>

#include "platform/codecs/encode_formats.h"
#include "platform/codecs/encode_quantize.h"

namespace codecs::encode {

namespace {

// At 800 × 600 on one core, speed 8 takes 114 ms against 371 ms at speed 4, for a mean
// error of 3.1 instead of 2.6 levels after dithering; speeds 9 and 10 gain almost nothing
// more. See bench/micro_encoders.cpp.
constexpr int kDefaultSpeed = 7;

struct GifCloser {
    void operator()(GifFileType* gif) const noexcept { EGifCloseFile(gif, nullptr); }
};
using GifWriter = std::unique_ptr<GifFileType, GifCloser>;

// Where giflib's output goes; `failed` records a write that could not grow the buffer,
// since giflib does not check the last bytes it writes.
struct GifSink {
    Bytes bytes;
    bool failed = false;
};

int WriteToSink(GifFileType* gif, const GifByteType* data, int length) {
    auto* sink = static_cast<GifSink*>(gif->UserData);
    try {
        sink->bytes.insert(sink->bytes.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        sink->failed = true;
        return 0;
    }
    return length;
}

core::Error GifFailure(int error) {
    const char* why = GifErrorString(error);
    return core::Fail(std::string("Не удалось записать GIF: ") + (why ? why : "ошибка"));
}

core::Status WritePicture(GifFileType* gif, IndexedPicture& picture, int width, int height) {
    // The colour table of the format holds a power of two entries; unused ones stay black.
    int table_bits = 1;
    while ((1 << table_bits) < picture.colours)
        ++table_bits;
    GifColorType colours[256] = {};
    for (int i = 0; i < picture.colours; ++i)
        colours[i] = {picture.palette[std::size_t(i)].red, picture.palette[std::size_t(i)].green,
                      picture.palette[std::size_t(i)].blue};
    const ColorMapObject map{1 << table_bits, table_bits, false, colours};

    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, width, height, 8, 0, &map) == GIF_ERROR ||
        EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_ERROR)
        return GifFailure(gif->Error);
    GifPixelType* row = picture.indices.data();
    for (int y = 0; y < height; ++y, row += width)
        if (EGifPutLine(gif, row, width) == GIF_ERROR)
            return GifFailure(gif->Error);
    return core::Status::Ok();
}

}  // namespace

core::Result<Bytes> GifWith(gdi::ConstBitmapView pixels, int speed) {
    core::Result<IndexedPicture> picture = QuantizeTo256(pixels, speed);
    if (!picture)
        return picture.error();
    GifSink sink;
    int error = 0;
    GifWriter gif(EGifOpen(&sink, WriteToSink, &error));
    if (!gif)
        return GifFailure(error);
    if (core::Status written =
            WritePicture(gif.get(), picture.value(), pixels.width, pixels.height);
        !written)
        return written.error();
    // Closing writes the trailer and frees the writer whatever it answers.
    if (EGifCloseFile(gif.release(), &error) == GIF_ERROR)
        return GifFailure(error);
    if (sink.failed)
        return core::Fail("Не удалось записать GIF: не хватило памяти");
    return std::move(sink.bytes);
}

core::Result<Bytes> Gif(gdi::ConstBitmapView pixels) {
    return GifWith(pixels, kDefaultSpeed);
}

}  // namespace codecs::encode
