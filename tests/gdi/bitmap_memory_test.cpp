#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/gdi/bitmap.h"

namespace {

// The flags of the mapping that holds `address`, as /proc/self/smaps lists them.
std::string MappingFlags(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t begin = 0, end = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> begin >> dash >> end && dash == '-') {
            inside = begin <= at && at < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return "";
}

// A photo's pixels touched for the first time cost a page fault every 4 KiB unless the
// system backs them with huge pages, which it does only where asked.
TEST(BitmapMemory, LargePixelsAskForHugePagesSmallOnesDoNot) {
    auto large = gdi::Bitmap::Create(4000, 3000);
    ASSERT_TRUE(large);
    const auto* middle = large->row(1500);
    EXPECT_NE(MappingFlags(middle).find(" hg"), std::string::npos) << MappingFlags(middle);

    auto small = gdi::Bitmap::Create(640, 480);
    ASSERT_TRUE(small);
    const std::string flags = MappingFlags(small->row(240));
    ASSERT_FALSE(flags.empty());
    EXPECT_EQ(flags.find(" hg"), std::string::npos) << flags;
}

}  // namespace
