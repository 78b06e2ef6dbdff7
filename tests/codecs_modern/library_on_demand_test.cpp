#include "platform/codecs/library_on_demand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace codecs {
namespace {

// A codec whose library cannot be loaded says so, with the loader's reason in words (a file
// not there, or no library) or the function it lacks, instead of failing later in the
// middle of a decode.
TEST(LibraryOnDemand, TellsWhyALibraryOrOneOfItsFunctionsIsMissing) {
    const LibraryOnDemand absent("libuzhimchik-absent.so.0", {"anything"});
    ASSERT_FALSE(absent.status());
    EXPECT_EQ(
        absent.status().reason(),
        "не удалось загрузить libuzhimchik-absent.so.0: в системе нет libuzhimchik-absent.so.0");
    EXPECT_EQ(absent.Find("anything"), nullptr);

    const std::string empty = ::testing::TempDir() + "uzhimchik-empty.so";
    std::ofstream(empty).close();
    const LibraryOnDemand damaged(empty.c_str(), {"anything"});
    ASSERT_FALSE(damaged.status());
    EXPECT_EQ(damaged.status().reason(),
              "не удалось загрузить " + empty + ": файл " + empty + " повреждён");

    const LibraryOnDemand lacking("libz.so.1", {"inflate", "uzh_no_such_function"});
    ASSERT_FALSE(lacking.status());
    EXPECT_NE(lacking.status().reason().find("uzh_no_such_function"), std::string::npos)
        << lacking.status().reason();
    EXPECT_EQ(lacking.Find("inflate"), nullptr);

    const LibraryOnDemand whole("libz.so.1", {"inflate", "deflate"});
    EXPECT_TRUE(whole.status()) << whole.status().reason();
    EXPECT_NE(whole.Find("inflate"), nullptr);
}

}  // namespace
}  // namespace codecs
