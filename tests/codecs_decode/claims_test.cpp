#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "fixtures.h"
#include "platform/codecs/codecs.h"
#include "tests/support/refusal.h"
#include "tests/support/sample_files.h"

namespace {

using namespace fixtures;

using samples::Be32;
using samples::Le16;

// A GIF with a screen of `sw` × `sh`, black and white, and one frame of `fw` × `fh` at
// (`left`, `top`) whose every pixel is white.
Bytes Gif(std::uint16_t sw, std::uint16_t sh, std::uint16_t left, std::uint16_t top,
          std::uint16_t fw, std::uint16_t fh) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Le16(b, sw);
    Le16(b, sh);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    b.push_back(0x2C);
    Le16(b, left);
    Le16(b, top);
    Le16(b, fw);
    Le16(b, fh);
    b.push_back(0);
    // LZW with 2-bit codes: a clear, index 1 for every pixel, the end; 3 bits a code while
    // the table stays below 8 entries, so only small frames are written.
    std::vector<int> codes = {4};
    for (int i = 0; i < fw * fh; ++i)
        codes.push_back(1);
    codes.push_back(5);
    Bytes packed;
    std::uint32_t bits = 0;
    int count = 0, table = 6, width = 3;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        bits |= std::uint32_t(codes[i]) << count;
        count += width;
        while (count >= 8) {
            packed.push_back(std::uint8_t(bits));
            bits >>= 8;
            count -= 8;
        }
        if (i >= 2 && codes[i] != 5 && ++table == 8)
            width = 4;
    }
    if (count > 0)
        packed.push_back(std::uint8_t(bits));
    b.push_back(2);
    b.push_back(std::uint8_t(packed.size()));
    b.insert(b.end(), packed.begin(), packed.end());
    b.insert(b.end(), {0, 0x3B});
    return b;
}

struct GifCase {
    const char* name;
    std::uint16_t sw, sh, left, top, fw, fh;  // as the file holds them
    int width = 0, height = 0;                // decoded: the size; else refused with `refusal`
    std::optional<support::Refusal> refusal = std::nullopt;
};

class GifClaims : public testing::TestWithParam<GifCase> {};

TEST_P(GifClaims, AreJudgedByTheirFirstFrame) {
    const GifCase& c = GetParam();
    const auto picture = codecs::DecodeMemory(Gif(c.sw, c.sh, c.left, c.top, c.fw, c.fh), {});
    if (c.refusal) {
        ASSERT_FALSE(picture);
        EXPECT_TRUE(support::IsRefusal(picture.error(), *c.refusal));
        return;
    }
    ASSERT_TRUE(picture) << picture.reason();
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.height);
    // The frame's white, wherever the frame sits.
    const int x = c.sw > 0 ? c.left : 0, y = c.sw > 0 ? c.top : 0;
    EXPECT_EQ(picture->pixels.row(y)[x] | 0xFF000000u, gdi::Rgb(255, 255, 255));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, GifClaims,
    testing::Values(
        GifCase{"plain", 4, 3, 1, 1, 2, 1, 4, 3},
        // No screen: the frame is the picture, not the frame plus its offset.
        GifCase{"no_screen", 0, 0, 1000, 1000, 2, 1, 2, 1},
        GifCase{"nothing_at_all", 0, 0, 1000, 1000, 0, 0, 0, 0,
                support::Refusal{core::Failure::Empty, "", "В рисунке GIF нет ни одной точки"}},
        GifCase{"frame_off_the_screen", 10, 10, 20, 20, 2, 1, 0, 0,
                support::Refusal{core::Failure::Damaged, "", "Первый кадр GIF лежит вне рисунка"}},
        GifCase{"one_pixel_on_100_mp", 10000, 10000, 0, 0, 1, 1, 0, 0,
                support::Refusal{core::Failure::TooLarge, "",
                                 "В файле точек намного меньше заявленного размера 10000 × 10000: "
                                 "данных в нём на 1 точку"}}),
    [](const testing::TestParamInfo<GifCase>& test) { return std::string(test.param.name); });

// A small PNG with `chunks` written right after its header.
Bytes PngWith(const std::function<void(Bytes&)>& chunks) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(QColor(10, 100, 200));
    EXPECT_TRUE(Save(image, PathFor("texts.png"), "png"));
    const Bytes plain = ReadAll(PathFor("texts.png"));
    const std::size_t after_header = 8 + 8 + 13 + 4;
    Bytes b(plain.begin(), plain.begin() + std::ptrdiff_t(after_header));
    chunks(b);
    b.insert(b.end(), plain.begin() + std::ptrdiff_t(after_header), plain.end());
    return b;
}

Bytes Text(const std::string& keyword, const std::string& text) {
    Bytes data(keyword.begin(), keyword.end());
    data.push_back(0);
    data.insert(data.end(), text.begin(), text.end());
    return data;
}

struct TextCase {
    const char* name;
    std::function<void(Bytes&)> chunks;
};

class PngTexts : public testing::TestWithParam<TextCase> {};

// Text is not the picture: however much of it there is, the picture decodes.
TEST_P(PngTexts, AreSkipped) {
    const auto picture = codecs::DecodeMemory(PngWith(GetParam().chunks), {});
    ASSERT_TRUE(picture) << picture.reason();
    EXPECT_EQ(picture->width, 6);
    EXPECT_EQ(picture->pixels.row(3)[5] | 0xFF000000u, gdi::Rgb(10, 100, 200));
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, PngTexts,
    testing::Values(TextCase{"thousand_and_one_texts",
                             [](Bytes& b) {
                                 for (int i = 0; i < 1001; ++i)
                                     samples::PngChunk(
                                         b, "tEXt", Text("Comment", "line " + std::to_string(i)));
                             }},
                    // 17 MB of text inflated from a few kilobytes.
                    TextCase{"ztxt_of_17_mb",
                             [](Bytes& b) {
                                 const Bytes zeros(17u << 20, '0');
                                 Bytes packed(compressBound(uLong(zeros.size())));
                                 uLongf size = uLongf(packed.size());
                                 compress(packed.data(), &size, zeros.data(), uLong(zeros.size()));
                                 packed.resize(size);
                                 Bytes data = Text("Comment", "");
                                 data.push_back(0);  // compression method
                                 data.insert(data.end(), packed.begin(), packed.end());
                                 samples::PngChunk(b, "zTXt", data);
                             }},
                    TextCase{"itxt",
                             [](Bytes& b) {
                                 Bytes data = Text("Title", "");
                                 data.insert(data.end(), {0, 0, 0, 0});
                                 data.insert(data.end(), {'x', 'y'});
                                 samples::PngChunk(b, "iTXt", data);
                             }}),
    [](const testing::TestParamInfo<TextCase>& test) { return std::string(test.param.name); });

}  // namespace
