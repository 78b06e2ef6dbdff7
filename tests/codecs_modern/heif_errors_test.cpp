#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "fixtures.h"
#include "modern_fixtures.h"
#include "platform/codecs/codecs.h"

namespace {

using namespace fixtures;
using namespace modern;

// A small HEIC made by libheif itself, or empty when it has no HEVC encoder.
Bytes SmallHeic() {
    const auto path = PathFor("errors.heic");
    if (!WriteHeif(Quadrants(64, 48), {}, path))
        return {};
    return ReadAll(path);
}

std::string ReasonFor(const Bytes& bytes) {
    auto decoded = codecs::DecodeMemory(bytes, {});
    return decoded.ok() ? "decoded" : decoded.reason();
}

TEST(HeifErrors, DamagedFilesAreRefusedWithAReason) {
    const Bytes heic = SmallHeic();
    ASSERT_FALSE(heic.empty());
    ASSERT_EQ(ReasonFor(heic), "decoded");

    Bytes header_only(heic.begin(), heic.begin() + 40);
    Bytes half(heic.begin(), heic.begin() + std::ptrdiff_t(heic.size() / 2));
    Bytes last_bytes_gone(heic.begin(), heic.end() - 16);
    Bytes scrambled = heic;
    for (std::size_t i = 40; i < scrambled.size(); i += 7)
        scrambled[i] ^= 0xA5;
    for (const Bytes& broken : {header_only, half, last_bytes_gone, scrambled}) {
        const std::string reason = ReasonFor(broken);
        EXPECT_NE(reason, "decoded");
        EXPECT_FALSE(reason.empty());
    }
}

// The coded size is read from the "ispe" box and refused before anything is decoded.
TEST(HeifErrors, APictureTooLargeIsRefusedBeforeDecoding) {
    Bytes heic = SmallHeic();
    ASSERT_FALSE(heic.empty());
    const std::string_view ispe = "ispe";
    auto at = std::search(heic.begin(), heic.end(), ispe.begin(), ispe.end(),
                          [](std::uint8_t b, char c) { return b == std::uint8_t(c); });
    ASSERT_NE(at, heic.end());
    // Version and flags, then width and height as 32-bit big-endian numbers.
    const auto width = at + 8;
    const std::uint32_t huge = 70000;
    for (int i = 0; i < 4; ++i)
        width[i] = std::uint8_t(huge >> (24 - 8 * i));
    const auto decoded = codecs::DecodeMemory(heic, {});
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.code(), core::Failure::TooLarge) << decoded.reason();
}

// Other ISO-BMFF files (an MP4 video) are not taken for HEIF.
TEST(HeifErrors, AVideoIsNotAPicture) {
    const Bytes mp4 = {0,   0,   0, 24, 'f', 't', 'y', 'p', 'm', 'p', '4',
                       '2', 0,   0, 0,  0,   'i', 's', 'o', 'm', 'm', 'p',
                       '4', '2', 0, 0,  0,   8,   'f', 'r', 'e', 'e'};
    const auto decoded = codecs::DecodeMemory(mp4, {});
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.code(), core::Failure::NotAPicture) << decoded.reason();
}

}  // namespace
