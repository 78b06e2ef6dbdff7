#include <gtest/gtest.h>

#include <string>

#include "jpeg_fixtures.h"
#include "platform/codecs/jpeg_markers.h"

namespace {

using fixtures::Bytes;

// The walk finds the frame and every scan with its parameters and restart markers, as the
// tools that wrote the file laid them out.
TEST(JpegWalk, FindsFrameScansAndRestarts) {
    const Bytes bytes =
        jpeg_fixtures::Make({"walk", 203, 157, "-sample 2x1 -progressive -restart 1"});
    const auto layout = codecs::jpeg::Walk(bytes, 500);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->frame_marker, 0xC2);
    EXPECT_EQ(layout->width, 203);
    EXPECT_EQ(layout->height, 157);
    ASSERT_EQ(layout->components.size(), 3u);
    EXPECT_EQ(layout->components[0].h, 2);
    EXPECT_EQ(layout->components[0].v, 1);
    EXPECT_TRUE(layout->has_end);
    EXPECT_EQ(layout->end + 2, bytes.size());
    // libjpeg's default script for three components has ten scans; the first is DC of all.
    ASSERT_EQ(layout->scans.size(), 10u);
    EXPECT_EQ(layout->scans[0].components, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(layout->scans[0].ss, 0);
    EXPECT_EQ(layout->scans[0].se, 0);
    for (std::size_t k = 0; k < layout->scans.size(); ++k) {
        const auto& scan = layout->scans[k];
        EXPECT_EQ(bytes[scan.begin + 1], 0xDA);
        EXPECT_EQ(bytes[scan.end], 0xFF);
        EXPECT_GT(scan.restart_interval, 0);
        EXPECT_TRUE(scan.restart_numbers_ok);
        EXPECT_FALSE(scan.restarts.empty());
        for (std::size_t r = 0; r < scan.restarts.size(); ++r)
            EXPECT_EQ(bytes[scan.restarts[r] + 1], 0xD0 + r % 8);
        if (k + 1 < layout->scans.size()) {
            EXPECT_LE(scan.end, layout->scans[k + 1].begin);
        }
    }
}

TEST(JpegWalk, RefusesWhatDoesNotParse) {
    const Bytes good = jpeg_fixtures::Make({"walk_bad", 32, 32, "-sample 2x2"});
    ASSERT_TRUE(codecs::jpeg::Walk(good, 500));
    const auto frame = codecs::jpeg::Walk(good, 500)->frame_begin;
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes no_soi = good;
    no_soi[1] = 0xD9;
    Bytes long_segment = good;
    long_segment[4] = 0xFF;  // the first segment's length runs past the end
    Bytes bad_sampling = good;
    bad_sampling[frame + 11] = 0x00;
    Bytes second_frame = good;
    second_frame.insert(second_frame.begin() + std::ptrdiff_t(frame),
                        good.begin() + std::ptrdiff_t(frame),
                        good.begin() + std::ptrdiff_t(frame + 19));
    for (const Case& c : {Case{"no SOI", no_soi}, Case{"segment past the end", long_segment},
                          Case{"sampling 0", bad_sampling}, Case{"two frames", second_frame},
                          Case{"header only", Bytes(good.begin(), good.begin() + 4)}})
        EXPECT_FALSE(codecs::jpeg::Walk(c.bytes, 500)) << c.name;
}

// Writes a scan script of `count` scans that libjpeg accepts: DC, then single-coefficient
// AC bands of component 0 (a 4:4:4 file's chroma gets one AC scan each).
std::string ManyScans(int count) {
    std::string script = "0,1,2: 0-0, 0, 0; 1: 1-63, 0, 0; 2: 1-63, 0, 0;";
    for (int k = 1; k <= count - 3; ++k)
        script += "0: " + std::to_string(k) + "-" + std::to_string(k) + ", 0, 0;";
    return script;
}

// The markers are counted before anything is decoded: a 64 MP claim with many full-size
// scans is refused for that, where the same claim with an ordinary script gets as far as
// its missing data.
TEST(JpegScanLimits, ScanPassesAreBoundedFromTheMarkers) {
    auto claim = [](Bytes bytes, int width, int height) {
        const auto layout = codecs::jpeg::Walk(bytes, 500);
        const std::size_t at = layout->frame_begin;
        bytes[at + 5] = std::uint8_t(height >> 8);
        bytes[at + 6] = std::uint8_t(height);
        bytes[at + 7] = std::uint8_t(width >> 8);
        bytes[at + 8] = std::uint8_t(width);
        return bytes;
    };
    const Bytes many = jpeg_fixtures::Make(
        {"many_scans", 64, 64, "-sample 1x1 -scans {scans}", "", false, ManyScans(66)});
    const Bytes ordinary =
        jpeg_fixtures::Make({"ordinary_scans", 64, 64, "-sample 1x1 -progressive"});
    ASSERT_FALSE(many.empty());
    ASSERT_FALSE(ordinary.empty());
    // Both decode at their own size.
    EXPECT_TRUE(codecs::DecodeMemory(many, {}).ok());
    EXPECT_TRUE(codecs::DecodeMemory(ordinary, {}).ok());

    const auto heavy = codecs::DecodeMemory(claim(many, 8000, 8000), {});
    ASSERT_FALSE(heavy.ok());
    EXPECT_EQ(heavy.code(), core::Failure::TooComplex);
    EXPECT_EQ(heavy.reason().rfind(
                  "Прогрессивный JPEG слишком сложный: 66 проходов по 8000 × 8000 точек", 0),
              0u)
        << heavy.reason();
    // The bound scales with the picture: the same script over 20 MP is fine.
    const auto lighter = codecs::DecodeMemory(claim(many, 5000, 4000), {});
    ASSERT_FALSE(lighter.ok());
    EXPECT_EQ(lighter.code(), core::Failure::Damaged) << lighter.reason();
    const auto plain = codecs::DecodeMemory(claim(ordinary, 8000, 8000), {});
    ASSERT_FALSE(plain.ok());
    EXPECT_EQ(plain.code(), core::Failure::Damaged) << plain.reason();
}

TEST(JpegScanLimits, ScansPastTheLimitAreCountedFromTheMarkers) {
    const Bytes bytes = jpeg_fixtures::Make({"scans_501", 16, 16, "-grayscale -progressive"});
    ASSERT_FALSE(bytes.empty());
    const auto layout = codecs::jpeg::Walk(bytes, 500);
    ASSERT_TRUE(layout);
    // The same DC refinement scan over and over is a file libjpeg would decode scan by
    // scan; the walk stops counting at the limit.
    const auto& last = layout->scans.back();
    const Bytes scan(bytes.begin() + std::ptrdiff_t(last.begin),
                     bytes.begin() + std::ptrdiff_t(last.end));
    for (int extra : {490, 491}) {
        Bytes longer(bytes.begin(), bytes.begin() + std::ptrdiff_t(last.end));
        for (int k = 0; k < extra; ++k)
            longer.insert(longer.end(), scan.begin(), scan.end());
        longer.insert(longer.end(), {0xFF, 0xD9});
        const auto walked = codecs::jpeg::Walk(longer, 500);
        ASSERT_TRUE(walked);
        const int total = int(layout->scans.size()) + extra;
        EXPECT_EQ(walked->scans_cut, total > 500) << total;
        const auto decoded = codecs::DecodeMemory(longer, {});
        if (total > 500) {
            ASSERT_FALSE(decoded.ok());
            EXPECT_EQ(decoded.code(), core::Failure::TooComplex) << decoded.reason();
        }
    }
}

}  // namespace
