/*
 * Checks the conversion of pixels to sRGB through an ICC profile, and the joining of a profile
 * that a JPEG carries in numbered segments. A converter is built from profile bytes and a pixel
 * layout, must test true before use, and then rewrites pixels in place, either a bitmap view or
 * plain rows. Expected colours come from SrgbOfP3 and are met to within one step a channel, while
 * alpha must match exactly. Unusable input is expected to give an empty converter or empty profile
 * bytes, not an error.
 */
#include <gtest/gtest.h>

#include <lcms2.h>

#include <memory>
#include <string_view>

#include "modern_fixtures.h"
#include "platform/codecs/decode_colour.h"
#include "platform/kernel/worker_pool.h"

namespace {

using namespace modern;
using codecs::decode::IccFromJpegSegments;
using codecs::decode::PixelLayout;
using codecs::decode::SrgbConverter;

int Distance(int a, int b) {
    return a > b ? a - b : b - a;
}

// Large enough to be split into bands on several threads; every worker count converts
// every row once.
TEST(SrgbConverter, ConvertsEveryBandAndKeepsAlpha) {
    // 2001 rows do not divide evenly among 16 workers (16 × 125 leaves one over), so a last row
    // dropped by rounding would show.
    constexpr int kWidth = 2600, kHeight = 2001;
    const SrgbConverter converter = SrgbConverter::FromIcc(DisplayP3Profile(), PixelLayout::Bgra);
    ASSERT_TRUE(converter);
    // Alpha is half-way, so that clearing it or forcing it to 255 would both be noticed.
    const gdi::Pixel p3 = (gdi::Rgb(200, 100, 80) & 0x00FFFFFFu) | 0x80000000u;
    const QRgb want = SrgbOfP3(200, 100, 80);
    for (int workers : {1, 3, 16}) {
        const kernel::ScopedWorkerCount count(workers);
        // Conversion is in place, so each worker count needs freshly filled P3 pixels.
        auto bitmap = gdi::Bitmap::Create(kWidth, kHeight);
        ASSERT_TRUE(bitmap.ok());
        for (int y = 0; y < kHeight; ++y)
            std::fill_n(bitmap->row(y), kWidth, p3);
        converter.Convert(bitmap->view());

        // Totals over some five million pixels, so that a failure prints one line per worker
        // count. A row left out keeps its P3 values and a row done twice is shifted again; either
        // raises the worst distance.
        int worst = 0, wrong_alpha = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const gdi::Pixel got = bitmap->row(y)[x];
                worst = std::max({worst, Distance(gdi::RedOf(got), qRed(want)),
                                  Distance(gdi::GreenOf(got), qGreen(want)),
                                  Distance(gdi::BlueOf(got), qBlue(want))});
                wrong_alpha += (got >> 24) != 0x80;
            }
        EXPECT_LE(worst, 1) << workers << " workers";
        EXPECT_EQ(wrong_alpha, 0) << workers << " workers";
    }
}

TEST(SrgbConverter, ConvertsRgbaRowsInPlace) {
    std::uint8_t row[] = {200, 100, 80, 7, 90, 150, 200, 255};
    const SrgbConverter converter = SrgbConverter::FromIcc(DisplayP3Profile(), PixelLayout::Rgba);
    ASSERT_TRUE(converter);
    // The stride is 8 bytes: two pixels of four bytes, in a single row.
    converter.Convert(row, sizeof row, 2, 1);
    const QRgb first = SrgbOfP3(200, 100, 80), second = SrgbOfP3(90, 150, 200);
    EXPECT_LE(Distance(row[0], qRed(first)), 1);
    EXPECT_LE(Distance(row[1], qGreen(first)), 1);
    EXPECT_LE(Distance(row[2], qBlue(first)), 1);
    EXPECT_EQ(row[3], 7);
    EXPECT_LE(Distance(row[4], qRed(second)), 1);
    EXPECT_LE(Distance(row[5], qGreen(second)), 1);
    EXPECT_LE(Distance(row[6], qBlue(second)), 1);
    EXPECT_EQ(row[7], 255);
}

Bytes GreyProfile() {
    struct CurveFree {
        void operator()(cmsToneCurve* c) const noexcept { cmsFreeToneCurve(c); }
    };
    // A Little CMS profile handle is a plain void pointer, which unique_ptr cannot delete without
    // a deleter of its own.
    struct ProfileClose {
        void operator()(void* p) const noexcept { cmsCloseProfile(p); }
    };
    const std::unique_ptr<cmsToneCurve, CurveFree> curve(cmsBuildGamma(nullptr, 2.2));
    const std::unique_ptr<void, ProfileClose> profile(
        cmsCreateGrayProfile(cmsD50_xyY(), curve.get()));
    // The first save has no buffer and only reports the size needed; the second fills the bytes.
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile.get(), nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile.get(), bytes.data(), &size);
    return bytes;
}

// Each of these leaves the pixels alone instead of failing the picture.
TEST(SrgbConverter, IsEmptyForProfilesThatNeedOrAllowNoConversion) {
    struct Case {
        const char* name;
        Bytes icc;
        PixelLayout layout;
    };
    Bytes truncated = DisplayP3Profile();
    // The header survives the cut and still states the full length, which the data no longer has.
    truncated.resize(truncated.size() / 2);
    const Case cases[] = {
        {"none", {}, PixelLayout::Bgra},
        {"noise", Bytes(500, 0x5A), PixelLayout::Bgra},
        {"truncated", truncated, PixelLayout::Bgra},
        {"srgb", SrgbProfile(), PixelLayout::Bgra},
        {"grey for colour pixels", GreyProfile(), PixelLayout::Bgra},
        {"rgb for cmyk pixels", DisplayP3Profile(), PixelLayout::Cmyk},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(SrgbConverter::FromIcc(c.icc, c.layout)) << c.name;
}

TEST(IccFromJpegSegments, JoinsPiecesInTheirNumberedOrder) {
    auto piece = [](int number, int count, Bytes data) {
        // The length is given because a view made from the literal alone would stop before the
        // NUL, one byte short of the tag.
        const std::string_view tag("ICC_PROFILE", 12);  // with its NUL
        Bytes s(tag.begin(), tag.end());
        s.push_back(std::uint8_t(number));
        s.push_back(std::uint8_t(count));
        s.insert(s.end(), data.begin(), data.end());
        return s;
    };
    const Bytes a = piece(1, 3, {1, 2}), b = piece(2, 3, {3}), c = piece(3, 3, {4, 5});
    const Bytes other = {'M', 'P', 'F', 0, 9, 9};
    struct Case {
        const char* name;
        std::vector<Bytes> segments;
        Bytes profile;
    };
    // A profile comes back whole or not at all: pieces 1 and 3 of 3 give nothing, not {1, 2, 4,
    // 5}, and a repeated piece spoils a set that is otherwise complete.
    const Case cases[] = {
        {"in order", {a, b, c}, {1, 2, 3, 4, 5}},
        {"out of order, among others", {c, other, a, b}, {1, 2, 3, 4, 5}},
        {"no profile", {other}, {}},
        {"a piece missing", {a, c}, {}},
        {"a piece twice", {a, b, b, c}, {}},
        {"counts disagree", {a, b, piece(3, 4, {4})}, {}},
        // Every number the last count asks for is there, but the first two say "of 2".
        {"counts disagree, no piece missing", {piece(1, 2, {1}), piece(2, 2, {2}), c}, {}},
        {"number zero", {piece(0, 1, {1})}, {}},
    };
    for (const Case& t : cases) {
        std::vector<std::span<const std::uint8_t>> spans(t.segments.begin(), t.segments.end());
        EXPECT_EQ(IccFromJpegSegments(spans), t.profile) << t.name;
    }
}

}  // namespace
