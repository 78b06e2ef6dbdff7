#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/codecs/decode_formats.h"
#include "platform/codecs/decode_orientation.h"
#include "platform/codecs/decode_support.h"
#include "platform/codecs/gif_library.h"

namespace codecs::decode {

namespace {

struct GifClose {
    void operator()(GifFileType* file) const noexcept {
        int error = 0;
        DGifCloseFile(file, &error);
    }
};
using GifOwner = std::unique_ptr<GifFileType, GifClose>;

struct MemoryReader {
    Bytes bytes;
    std::size_t at = 0;
};

int ReadFromMemory(GifFileType* file, GifByteType* out, int wanted) {
    auto* reader = static_cast<MemoryReader*>(file->UserData);
    const std::size_t left = reader->bytes.size() - reader->at;
    const std::size_t count = std::min(left, std::size_t(std::max(wanted, 0)));
    std::memcpy(out, reader->bytes.data() + reader->at, count);
    reader->at += count;
    return int(count);
}

// Reads extensions up to the first image descriptor; the transparent colour index of the
// last graphics control block before it, or -1.
bool SkipToFirstImage(GifFileType* file, int* transparent) {
    *transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(file, &record) != GIF_OK)
            return false;
        if (record == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(file) == GIF_OK;
        if (record == TERMINATE_RECORD_TYPE)
            return false;
        if (record != EXTENSION_RECORD_TYPE)
            continue;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(file, &code, &block) != GIF_OK)
            return false;
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
            GraphicsControlBlock control{};
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                *transparent = control.TransparentColor;
        }
        while (block) {
            if (DGifGetExtensionNext(file, &block) != GIF_OK)
                return false;
        }
    }
}

// The order in which an interlaced frame's rows arrive: four passes over the rows.
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    constexpr int kFirst[4] = {0, 4, 2, 1};
    constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kFirst[pass]; y < height; y += kStep[pass])
            order.push_back(y);
    return order;
}

// giflib's own words for its last error, for the reason in brackets.
std::string_view GifReason(int error) {
    const char* text = GifErrorString(error);
    return text ? std::string_view(text) : std::string_view();
}

}  // namespace

core::Result<Picture> Gif(Bytes bytes, const DecodeOptions& options) {
    if (const core::Status loaded = LoadGiflib(); !loaded)
        return core::Fail(loaded.code(), "GIF не прочитать: " + loaded.reason());
    MemoryReader reader{bytes};
    int error = 0;
    GifOwner file(DGifOpen(&reader, ReadFromMemory, &error));
    if (!file)
        return Corrupt(GifReason(error));
    GifFileType* gif = file.get();
    // The logical screen is checked before anything is read past it.
    const bool has_screen = gif->SWidth > 0 && gif->SHeight > 0;
    if (has_screen)
        if (auto size = CheckSize(gif->SWidth, gif->SHeight); !size)
            return size.error();

    int transparent = NO_TRANSPARENT_COLOR;
    if (!SkipToFirstImage(gif, &transparent))
        return Corrupt(GifReason(gif->Error));
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* palette = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!palette || !palette->Colors || frame.Width < 0 || frame.Height < 0)
        return Corrupt();
    if (frame.Width == 0 || frame.Height == 0)
        return core::Fail(core::Failure::Empty, "В рисунке GIF нет ни одной точки");
    // A frame is decoded whole even where it lies past the screen, so it is held to the
    // limits too: a tiny file can claim a frame of billions of pixels.
    if (auto size = CheckSize(frame.Width, frame.Height); !size)
        return size.error();

    // Some writers leave the screen size at zero; the frame then is the picture, wherever
    // it claims to lie.
    const int width = has_screen ? gif->SWidth : frame.Width;
    const int height = has_screen ? gif->SHeight : frame.Height;
    const int left = has_screen ? frame.Left : 0;
    const int top = has_screen ? frame.Top : 0;
    // The screen's pixels outside the first frame carry nothing of the file.
    const std::int64_t covered =
        std::int64_t(std::max(0, std::min(width, left + frame.Width) - std::max(0, left))) *
        std::max(0, std::min(height, top + frame.Height) - std::max(0, top));
    if (covered == 0)
        return core::Fail(core::Failure::Damaged, "Первый кадр GIF лежит вне рисунка");
    if (auto filled = CheckFilled(width, height, covered); !filled)
        return filled.error();
    auto pixels = gdi::Bitmap::Create(width, height);
    if (!pixels)
        return pixels.error();
    pixels->Fill(Unset(options));

    std::vector<GifByteType> line(std::size_t(frame.Width));
    for (int y : RowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK)
            return Corrupt(GifReason(gif->Error));
        const int screen_y = top + y;
        if (screen_y < 0 || screen_y >= height)
            continue;
        gdi::Pixel* out = pixels->row(screen_y);
        for (int x = 0; x < frame.Width; ++x) {
            const int screen_x = left + x;
            const int index = line[std::size_t(x)];
            if (screen_x < 0 || screen_x >= width || index == transparent)
                continue;
            if (index < palette->ColorCount) {
                const GifColorType& c = palette->Colors[index];
                out[screen_x] = gdi::Rgb(c.Red, c.Green, c.Blue);
            } else {
                out[screen_x] = gdi::Rgb(0, 0, 0);
            }
        }
    }
    if (options.keep_alpha)
        FinishAlpha(pixels.value(), options);
    return MakeUpright(std::move(pixels.value()), 1, width, height);
}

}  // namespace codecs::decode
