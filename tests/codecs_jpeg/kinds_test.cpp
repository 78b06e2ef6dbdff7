#include <gtest/gtest.h>

#include "jpeg_fixtures.h"
#include "platform/codecs/jpeg_markers.h"
#include "platform/kernel/worker_pool.h"

namespace {

using fixtures::Bytes;

// The offset of the frame marker's FF, from the markers.
std::size_t FrameAt(const Bytes& bytes) {
    const auto layout = codecs::jpeg::Walk(bytes, 500);
    return layout ? layout->frame_begin : 0;
}

Bytes Baseline() {
    return jpeg_fixtures::Make({"kind_base", 64, 48, "-sample 2x2"});
}

Bytes WithFrameMarker(int marker) {
    Bytes bytes = Baseline();
    bytes[FrameAt(bytes) + 1] = std::uint8_t(marker);
    return bytes;
}

Bytes WithPrecision(int bits) {
    Bytes bytes = Baseline();
    bytes[FrameAt(bytes) + 4] = std::uint8_t(bits);
    return bytes;
}

Bytes Claiming(int width, int height) {
    Bytes bytes = Baseline();
    const std::size_t at = FrameAt(bytes);
    bytes[at + 5] = std::uint8_t(height >> 8);
    bytes[at + 6] = std::uint8_t(height);
    bytes[at + 7] = std::uint8_t(width >> 8);
    bytes[at + 8] = std::uint8_t(width);
    return bytes;
}

// Kinds of JPEG that libjpeg does not decode are named as such, not called damaged, and a
// side past libjpeg's maximum names that maximum.
TEST(JpegKinds, UnsupportedKindsSaySo) {
    struct Case {
        const char* name;
        Bytes bytes;
        core::Failure code;
        const char* reason;
    };
    const Case cases[] = {
        {"12-bit", WithPrecision(12), core::Failure::Unsupported,
         "Этот вид JPEG не поддерживается: 12 бит на канал"},
        {"16-bit", WithPrecision(16), core::Failure::Unsupported,
         "Этот вид JPEG не поддерживается: 16 бит на канал"},
        {"lossless", WithFrameMarker(0xC3), core::Failure::Unsupported,
         "Этот вид JPEG не поддерживается: JPEG без потерь"},
        {"lossless arithmetic", WithFrameMarker(0xCB), core::Failure::Unsupported,
         "Этот вид JPEG не поддерживается: JPEG без потерь"},
        {"hierarchical", WithFrameMarker(0xC5), core::Failure::Unsupported,
         "Этот вид JPEG не поддерживается: иерархический JPEG"},
        {"65501 wide", Claiming(65501, 16), core::Failure::TooLarge,
         "JPEG слишком большой: 65501 × 16 точек (libjpeg читает не больше 65500 точек"},
        {"65535 high", Claiming(16, 65535), core::Failure::TooLarge,
         "JPEG слишком большой: 16 × 65535 точек (libjpeg читает не больше 65500 точек"},
    };
    for (const Case& c : cases) {
        ASSERT_GT(c.bytes.size(), 100u) << c.name;
        const auto decoded = codecs::DecodeMemory(c.bytes, {});
        ASSERT_FALSE(decoded.ok()) << c.name;
        EXPECT_EQ(decoded.code(), c.code) << c.name << ": " << decoded.reason();
        EXPECT_EQ(decoded.reason().rfind(c.reason, 0), 0u) << c.name << ": " << decoded.reason();
    }
    // 65500 is within libjpeg's reach: that file fails only for its missing data.
    const auto at_the_limit = codecs::DecodeMemory(Claiming(65500, 16), {});
    ASSERT_FALSE(at_the_limit.ok());
    EXPECT_EQ(at_the_limit.code(), core::Failure::Damaged) << at_the_limit.reason();
}

// An arithmetic-coded scan ends by hitting a marker, so its decoder fills in zeros where
// the data stops; a file cut short and closed with an end marker must still be refused.
TEST(JpegKinds, ArithmeticCodedFileCutShortIsRefused) {
    struct Case {
        const char* name;
        jpeg_fixtures::Recipe recipe;
        bool cut_is_refused = true;
    };
    // A cut that leaves off fewer bytes than the decoder may read past a scan cannot be
    // told, nor one that leaves off rows of one colour: the cuts are well inside the data.
    const Case cases[] = {
        {"sequential", {"arith", 256, 200, "-arithmetic -sample 2x2"}},
        {"sequential 4:4:4", {"arith_444", 640, 480, "-arithmetic -sample 1x1 -quality 95"}},
        {"progressive", {"arith_p", 256, 200, "-arithmetic -progressive -sample 2x2"}},
        {"sequential grey", {"arith_g", 256, 200, "-arithmetic -grayscale"}},
        // The last rows are one colour and cost the coder next to nothing: the intact
        // file's marker comes early in them, and it must still decode.
        {"flat bottom", {"arith_flat", 256, 200, "-arithmetic -sample 2x2", "", false, "", 40}},
        {"progressive, mostly flat",
         {"arith_flat_p", 1600, 400, "-arithmetic -progressive", "", false, "", 390},
         false},
    };
    for (const Case& c : cases) {
        const Bytes whole = jpeg_fixtures::Make(c.recipe);
        ASSERT_FALSE(whole.empty()) << c.name;
        for (int min : {0, 1}) {
            codecs::DecodeOptions options;
            options.min_width = options.min_height = min;
            EXPECT_TRUE(codecs::DecodeMemory(whole, options).ok()) << c.name;
            if (!c.cut_is_refused)
                continue;
            for (std::size_t percent : {40u, 75u, 95u}) {
                Bytes cut(whole.begin(),
                          whole.begin() + std::ptrdiff_t(whole.size() * percent / 100));
                cut.insert(cut.end(), {0xFF, 0xD9});
                const auto decoded = codecs::DecodeMemory(cut, options);
                EXPECT_FALSE(decoded.ok()) << c.name << " cut at " << percent << " %";
                if (!decoded.ok()) {
                    EXPECT_EQ(decoded.code(), core::Failure::Damaged) << c.name;
                }
            }
        }
    }
}

}  // namespace

namespace {

Bytes Without(Bytes bytes, std::size_t last) {
    bytes.resize(bytes.size() - last);
    return bytes;
}

// Some cameras and programs end a file right after its data, without the end marker: every
// pixel is there, and the picture is the whole file's. A file that ends anywhere in its data
// is still refused, and so is a progressive one that ends between two scans, whose last
// scan would be missing unseen.
TEST(JpegKinds, AFileWithoutItsEndMarkerHasAllItsPixels) {
    struct Case {
        const char* name;
        jpeg_fixtures::Recipe recipe;
    };
    const Case cases[] = {
        {"baseline", {"noeoi_base", 320, 240, "-sample 2x2"}},
        {"grey", {"noeoi_grey", 320, 240, "-grayscale"}},
        {"restart markers", {"noeoi_rst", 320, 240, "-sample 2x1 -restart 1"}},
        {"progressive", {"noeoi_prog", 320, 240, "-sample 2x2 -progressive"}},
    };
    const kernel::ScopedWorkerCount workers(4);
    codecs::jpeg::Ways every_way;
    every_way.band_min_pixels = 0;
    every_way.split_min_pixels = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes whole = jpeg_fixtures::Make(c.recipe);
        ASSERT_GT(whole.size(), 1000u);
        const auto want = codecs::DecodeMemory(whole, {});
        ASSERT_TRUE(want.ok()) << want.reason();
        const jpeg_fixtures::Pair pair =
            jpeg_fixtures::DecodeBothWays(Without(whole, 2), 0, every_way);
        ASSERT_TRUE(pair.whole.ok()) << pair.whole.reason();
        EXPECT_EQ(jpeg_fixtures::Difference(pair.whole.value(), want.value()), "");
        ASSERT_TRUE(pair.fast.ok()) << pair.fast.reason();
        EXPECT_EQ(jpeg_fixtures::Difference(pair.fast.value(), want.value()), "");
        for (const std::size_t cut : {whole.size() / 2, whole.size() / 10, std::size_t(40)}) {
            const auto decoded = codecs::DecodeMemory(Without(whole, cut), {});
            EXPECT_FALSE(decoded.ok()) << cut << " bytes cut off";
            if (!decoded.ok()) {
                EXPECT_EQ(decoded.code(), core::Failure::Damaged);
            }
        }
    }
    const Bytes progressive =
        jpeg_fixtures::Make({"noeoi_prog", 320, 240, "-sample 2x2 -progressive"});
    const auto layout = codecs::jpeg::Walk(progressive, 500);
    ASSERT_TRUE(layout);
    ASSERT_GT(layout->scans.size(), 2u);
    EXPECT_TRUE(codecs::DecodeMemory(progressive, {}).ok());
    const std::size_t last_scan = layout->scans[layout->scans.size() - 2].end;
    const auto cut = codecs::DecodeMemory(Without(progressive, progressive.size() - last_scan), {});
    EXPECT_FALSE(cut.ok()) << "a progressive file without its last scan";
}

}  // namespace
