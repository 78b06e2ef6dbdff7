/*
 * Checks what the decoder makes of transparency and of files with several pictures. The
 * transparency tests build a picture with straight alpha, store it losslessly as PNG or WebP and
 * expect the decode to equal the same picture laid over a chosen background. The frame tests build
 * a GIF, a TIFF and a WebP with two differing pictures each and expect the first one. GIF and
 * grey-alpha PNG bytes are made in memory with giflib and libspng, while the other files go
 * through Qt and command-line tools.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <spng.h>

#include <cstdlib>
#include <memory>

#include "fixtures.h"
#include "platform/codecs/codecs.h"

namespace {

using namespace fixtures;

// Three different channel values, so that swapped channels or a default background would show in
// the comparison.
const gdi::Pixel kBackground = gdi::Rgb(10, 200, 30);

// Straight alpha in all its steps, on colours of every kind.
QImage HalfTransparent() {
    QImage image(32, 16, QImage::Format_ARGB32);
    // Alpha is (16x + y) mod 256: within the left 16 × 16 half it takes each value from 0 to 255
    // once, and the right half repeats them with stronger reds. Row 0 starts with alpha 0, 16, 32.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 8, 255 - y * 16, (x * y) % 256, (x * 16 + y) % 256));
    return image;
}

TEST(DecodeTransparency, PngIsCompositedOverTheBackground) {
    const QImage picture = HalfTransparent();
    const auto path = PathFor("alpha.png");
    ASSERT_TRUE(Save(picture, path, "png"));
    auto decoded = codecs::DecodeFile(path.string(), {.background = kBackground});
    ASSERT_TRUE(decoded.ok()) << decoded.reason();
    // Zero difference means that the decoder's blending must round exactly as Over does.
    EXPECT_EQ(MaxDifference(decoded->pixels, Over(picture, kBackground)), 0);
}

TEST(DecodeTransparency, WebpIsCompositedOverTheBackground) {
    if (!HasTool("cwebp"))
        FAIL() << "cwebp is not installed";
    const QImage picture = HalfTransparent();
    const auto png = PathFor("alpha-for-webp.png");
    const auto webp = PathFor("alpha.webp");
    ASSERT_TRUE(Save(picture, png, "png"));
    // -exact keeps the colours under fully transparent pixels, which cwebp may otherwise change to
    // compress better, so the file holds the same samples as the PNG.
    ASSERT_TRUE(Shell("cwebp -quiet -lossless -exact {in} -o {out}", png, webp));
    auto decoded = codecs::DecodeFile(webp.string(), {.background = kBackground});
    ASSERT_TRUE(decoded.ok()) << decoded.reason();
    EXPECT_EQ(MaxDifference(decoded->pixels, Over(picture, kBackground)), 0);
}

struct SpngFree {
    void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};
// The buffer from spng_get_png_buffer belongs to the caller and comes from malloc, so it needs
// free and not delete.
struct MallocFree {
    void operator()(void* p) const { std::free(p); }
};

TEST(DecodeTransparency, GreyWithAlphaPng) {
    // Grey and alpha pairs; Qt writes no such PNG, libspng does.
    const int w = 16, h = 8;
    Bytes samples;
    QImage expected(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Grey runs from 0 to 240 along a row and alpha from 0 to 252 down the rows, so row 0
            // must come out as pure background and no row is fully opaque.
            const int grey = x * 16, alpha = y * 36;
            samples.push_back(std::uint8_t(grey));
            samples.push_back(std::uint8_t(alpha));
            expected.setPixel(x, y, qRgba(grey, grey, grey, alpha));
        }
    std::unique_ptr<spng_ctx, SpngFree> context(spng_ctx_new(SPNG_CTX_ENCODER));
    ASSERT_TRUE(context);
    spng_ihdr header{};
    header.width = w;
    header.height = h;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
    // Encoding into libspng's own buffer has to be chosen before the encode starts;
    // spng_get_png_buffer depends on it.
    ASSERT_EQ(spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1), 0);
    ASSERT_EQ(spng_set_ihdr(context.get(), &header), 0);
    // SPNG_FMT_PNG says that the samples already have the header's layout, here 16 · 8 · 2 = 256
    // bytes, and FINALIZE completes the PNG with its end chunk.
    ASSERT_EQ(spng_encode_image(context.get(), samples.data(), samples.size(), SPNG_FMT_PNG,
                                SPNG_ENCODE_FINALIZE),
              0);
    std::size_t size = 0;
    int error = 0;
    std::unique_ptr<void, MallocFree> png(spng_get_png_buffer(context.get(), &size, &error));
    ASSERT_TRUE(png) << spng_strerror(error);
    const auto* bytes = static_cast<const std::uint8_t*>(png.get());

    // The vector is a copy, so the decoder's input does not depend on the buffer that libspng
    // handed over.
    auto decoded = codecs::DecodeMemory(Bytes(bytes, bytes + size), {.background = kBackground});
    ASSERT_TRUE(decoded.ok()) << decoded.reason();
    EXPECT_EQ(MaxDifference(decoded->pixels, Over(expected, kBackground)), 0);
}

// giflib's output callback: UserData is the pointer given to EGifOpen, and returning the full
// length reports success, since giflib takes a different count as a write error.
int WriteToBytes(GifFileType* file, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(file->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Closing also writes the GIF's trailer through the callback, so the vector behind UserData must
// still exist at that moment.
struct GifClose {
    void operator()(GifFileType* f) const {
        int error = 0;
        EGifCloseFile(f, &error);
    }
};
struct MapFree {
    void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};

// Entry 1 is black but marked transparent, so a decoder that ignored the transparency would paint
// black where the background belongs.
const GifColorType kGifColours[4] = {{200, 0, 0}, {0, 0, 0}, {0, 0, 220}, {250, 250, 250}};
constexpr int kTransparent = 1;

// The frame number shifts each index by one, so the two frames differ at every pixel. Where frame
// 0 has the transparent 1, frame 1 has 2, and drawing it as well would put blue on the background.
int FrameIndex(int frame, int x, int y) {
    return (x + 2 * y + frame) % 4;
}

// A 20 × 10 screen with two 8 × 6 interlaced frames at (5, 2), colour 1 transparent.
Bytes TwoFrameGif() {
    // Declared before the GIF handle and therefore destroyed after it, because the handle writes
    // here until it is closed.
    Bytes out;
    int error = 0;
    std::unique_ptr<GifFileType, GifClose> gif(EGifOpen(&out, WriteToBytes, &error));
    std::unique_ptr<ColorMapObject, MapFree> palette(GifMakeMapObject(4, kGifColours));
    // Selects GIF89a, the version that defines the graphics control extension used for the
    // transparent colour.
    EGifSetGifVersion(gif.get(), true);
    EGifPutScreenDesc(gif.get(), 20, 10, 8, 0, palette.get());
    for (int frame = 0; frame < 2; ++frame) {
        GraphicsControlBlock control{};
        control.DelayTime = 10;
        control.TransparentColor = kTransparent;
        GifByteType extension[4];
        // Packs the control block into its four bytes. It must precede the image descriptor,
        // because it applies to the image that follows.
        const auto length = EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, int(length), extension);
        // The null colour map makes the frame use the screen's palette. The interlace flag only
        // marks the image: giflib stores lines in the order they are given.
        EGifPutImageDesc(gif.get(), 5, 2, 8, 6, true, nullptr);
        // Interlaced rows are written in the order of the four passes.
        for (int pass : {0, 1, 2, 3}) {
            // For six rows the passes give 0, then 4, then 2, then 1, 3, 5. Each line is filled
            // from its real y, so a decoder that skipped the reordering would shuffle the rows.
            const int first[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int y = first[pass]; y < 6; y += step[pass]) {
                GifPixelType line[8];
                for (int x = 0; x < 8; ++x)
                    line[x] = GifPixelType(FrameIndex(frame, x, y));
                EGifPutLine(gif.get(), line, 8);
            }
        }
    }
    // Closes the file now, so that the trailer is in the vector before it is returned.
    gif.reset();
    return out;
}

TEST(DecodeFrames, GifFirstFrameSitsOnTheBackground) {
    const Bytes gif = TwoFrameGif();
    // The results of the giflib calls are not checked one by one, so this catches a file that came
    // out nearly empty.
    ASSERT_GT(gif.size(), 30u);
    auto decoded = codecs::DecodeMemory(gif, {.background = kBackground});
    ASSERT_TRUE(decoded.ok()) << decoded.reason();
    QImage expected(20, 10, QImage::Format_RGB32);
    expected.fill(QColor(10, 200, 30));
    // Frame coordinates are shifted by (5, 2) to screen coordinates; transparent pixels and the
    // area outside the frame keep the fill.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            if (const int k = FrameIndex(0, x, y); k != kTransparent)
                expected.setPixel(
                    5 + x, 2 + y,
                    qRgb(kGifColours[k].Red, kGifColours[k].Green, kGifColours[k].Blue));
    EXPECT_EQ(MaxDifference(decoded->pixels, expected), 0);
}

TEST(DecodeFrames, TiffFirstPage) {
    if (!HasTool("convert") || !HasTool("tiffcp"))
        FAIL() << "convert or tiffcp is not installed";
    // The pages differ in size, so decoding the second one would give -1 from MaxDifference, not
    // 0.
    const QImage first = Noise(24, 16), second = Quadrants(40, 30);
    ASSERT_TRUE(Save(first, PathFor("page1.png"), "png"));
    ASSERT_TRUE(Save(second, PathFor("page2.png"), "png"));
    // The second page travels as {mid}. Each PNG becomes a one-page TIFF beside it, and tiffcp
    // joins them in argument order, which makes page1 the first page.
    ASSERT_TRUE(
        Shell("convert {in} {in}.tif && convert {mid} {mid}.tif && "
              "tiffcp {in}.tif {mid}.tif {out}",
              PathFor("page1.png"), PathFor("pages.tif"), PathFor("page2.png")));
    auto decoded = codecs::DecodeFile(PathFor("pages.tif").string(), {});
    ASSERT_TRUE(decoded.ok()) << decoded.reason();
    EXPECT_EQ(MaxDifference(decoded->pixels, first), 0);
}

TEST(DecodeFrames, AnimatedWebpFirstFrame) {
    if (!HasTool("img2webp"))
        FAIL() << "img2webp is not installed";
    // Both frames have the same size, so it is their pixels that tell them apart; -lossless lets
    // the first be compared exactly.
    const QImage first = Noise(24, 16), second = Quadrants(24, 16);
    ASSERT_TRUE(Save(first, PathFor("frame1.png"), "png"));
    ASSERT_TRUE(Save(second, PathFor("frame2.png"), "png"));
    ASSERT_TRUE(Shell("img2webp -loop 0 -lossless {in} {mid} -o {out}", PathFor("frame1.png"),
                      PathFor("anim.webp"), PathFor("frame2.png")));
    auto decoded = codecs::DecodeFile(PathFor("anim.webp").string(), {});
    ASSERT_TRUE(decoded.ok()) << decoded.reason();
    EXPECT_EQ(MaxDifference(decoded->pixels, first), 0);
}

}  // namespace
