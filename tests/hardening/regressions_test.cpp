#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/codecs/codecs.h"

namespace hardening {
namespace {

namespace fs = std::filesystem;

// Inputs that once crashed, leaked or hung a decoder. A name starting "refused-" must be
// refused with a reason, "decoded-" must give a picture of its stated size.
TEST(Regressions, EveryKeptInputIsRefusedOrDecodedAsItsNameSays) {
    int seen = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(UZH_REGRESSIONS_DIR)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const auto picture = codecs::DecodeFile(entry.path().string(), {});
        if (name.starts_with("refused-")) {
            EXPECT_FALSE(picture.ok());
            if (!picture.ok()) {
                EXPECT_FALSE(picture.reason().empty());
            }
        } else {
            ASSERT_TRUE(name.starts_with("decoded-")) << "name it refused-… or decoded-…";
            ASSERT_TRUE(picture.ok()) << picture.reason();
            EXPECT_EQ(picture->pixels.width(), picture->width);
            EXPECT_EQ(picture->pixels.height(), picture->height);
        }
        ++seen;
    }
    EXPECT_GT(seen, 0) << "the folder of kept inputs is missing";
}

}  // namespace
}  // namespace hardening
