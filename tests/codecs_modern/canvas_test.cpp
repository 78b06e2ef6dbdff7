#include <gtest/gtest.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>
#include <vector>

#include "platform/codecs/codecs.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct MuxDelete {
    void operator()(WebPMux* mux) const noexcept { WebPMuxDelete(mux); }
};

// An animation on a `canvas_w` × `canvas_h` canvas whose first frame is a solid
// `frame_w` × `frame_h` at (`x`, `y`), and a second frame over the whole canvas is left out:
// what the first frame does not cover stays transparent.
Bytes Animation(int canvas_w, int canvas_h, int frame_w, int frame_h, int x, int y,
                std::uint32_t bgra) {
    std::vector<std::uint32_t> frame(std::size_t(frame_w) * std::size_t(frame_h), bgra);
    std::uint8_t* coded = nullptr;
    const std::size_t coded_size = WebPEncodeLosslessBGRA(
        reinterpret_cast<const std::uint8_t*>(frame.data()), frame_w, frame_h, frame_w * 4, &coded);
    EXPECT_GT(coded_size, 0u);
    std::unique_ptr<WebPMux, MuxDelete> mux(WebPMuxNew());
    WebPMuxFrameInfo info{};
    info.bitstream = {coded, coded_size};
    info.x_offset = x;
    info.y_offset = y;
    info.duration = 100;
    info.id = WEBP_CHUNK_ANMF;
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = WEBP_MUX_NO_BLEND;
    EXPECT_EQ(WebPMuxPushFrame(mux.get(), &info, 1), WEBP_MUX_OK);
    EXPECT_EQ(WebPMuxSetCanvasSize(mux.get(), canvas_w, canvas_h), WEBP_MUX_OK);
    const WebPMuxAnimParams params{0, 0};
    EXPECT_EQ(WebPMuxSetAnimationParams(mux.get(), &params), WEBP_MUX_OK);
    WebPData out{};
    EXPECT_EQ(WebPMuxAssemble(mux.get(), &out), WEBP_MUX_OK);
    Bytes bytes(out.bytes, out.bytes + out.size);
    WebPDataClear(&out);
    WebPFree(coded);
    return bytes;
}

struct CanvasCase {
    const char* name;
    int canvas_w, canvas_h, frame_w, frame_h, x, y;
    bool decodes;
};

class WebpCanvas : public testing::TestWithParam<CanvasCase> {};

// The first frame is placed on its canvas; a canvas far larger than what its frame holds
// is refused before it is allocated.
TEST_P(WebpCanvas, IsJudgedByWhatItsFirstFrameHolds) {
    const CanvasCase& c = GetParam();
    const gdi::Pixel background = gdi::Rgb(128, 255, 255);
    const auto picture = codecs::DecodeMemory(
        Animation(c.canvas_w, c.canvas_h, c.frame_w, c.frame_h, c.x, c.y, 0xFF2040C0u), {});
    if (!c.decodes) {
        ASSERT_FALSE(picture);
        EXPECT_EQ(picture.code(), core::Failure::TooLarge) << picture.reason();
        return;
    }
    ASSERT_TRUE(picture) << picture.reason();
    ASSERT_EQ(picture->pixels.width(), c.canvas_w);
    ASSERT_EQ(picture->pixels.height(), c.canvas_h);
    const auto at = [&](int px, int py) { return picture->pixels.row(py)[px] | 0xFF000000u; };
    EXPECT_EQ(at(c.x, c.y), 0xFF2040C0u);
    EXPECT_EQ(at(c.x + c.frame_w - 1, c.y + c.frame_h - 1), 0xFF2040C0u);
    if (c.x > 0) {
        EXPECT_EQ(at(c.x - 1, c.y), background);
    }
    if (c.y + c.frame_h < c.canvas_h) {
        EXPECT_EQ(at(c.x, c.y + c.frame_h), background);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, WebpCanvas,
    testing::Values(CanvasCase{"whole_canvas", 40, 30, 40, 30, 0, 0, true},
                    CanvasCase{"offset_frame", 40, 30, 10, 6, 12, 8, true},
                    // 100 megapixels of canvas for one pixel: 90-odd bytes.
                    CanvasCase{"one_pixel_on_100_mp", 10000, 10000, 1, 1, 0, 0, false},
                    CanvasCase{"quarter_of_100_mp", 10000, 10000, 5000, 5000, 0, 0, false},
                    // Most of a large canvas is covered: decoded.
                    CanvasCase{"most_of_40_mp", 8000, 5000, 8000, 4000, 0, 1000, true}),
    [](const testing::TestParamInfo<CanvasCase>& test) { return std::string(test.param.name); });

// A still cut short names libwebp's own status, so the cases can be told apart.
TEST(WebpReasons, ACutShortStillGivesLibwebpsStatus) {
    std::vector<std::uint32_t> noise(64 * 48);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = 0xFF000000u | std::uint32_t(i * 2654435761u >> 8);
    std::uint8_t* coded = nullptr;
    const std::size_t size = WebPEncodeLosslessBGRA(
        reinterpret_cast<const std::uint8_t*>(noise.data()), 64, 48, 64 * 4, &coded);
    ASSERT_GT(size, 100u);
    const Bytes half(coded, coded + size / 2);
    WebPFree(coded);
    const auto picture = codecs::DecodeMemory(half, {});
    ASSERT_FALSE(picture);
    EXPECT_EQ(picture.code(), core::Failure::Damaged) << picture.reason();
    EXPECT_EQ(picture.error().words.rfind("VP8_STATUS_", 0), 0u) << picture.reason();
}

}  // namespace
