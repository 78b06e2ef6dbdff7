/*
 * Checks how a base folder, a date text, a name and an extension become a dated folder and a full
 * target path, with the separators in the date replaced before it names a folder.
 */
#include "core/paths.h"

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(Paths, DayMonthYearDateGivesOneDatedFolder) {
    const std::string folder = "/home/ann/Ужимчик";
    EXPECT_EQ(DatedFolder(folder, "04.05.2008"), "/home/ann/Ужимчик/Pic04.05.2008");
    EXPECT_EQ(WriteName("50600", ".JPG"), "50600.JPG");
    EXPECT_EQ(DatedTarget(folder, "04.05.2008", "50600", ".JPG"),
              "/home/ann/Ужимчик/Pic04.05.2008/50600.JPG");
}

TEST(Paths, SeparatorsInTheDateBecomeDashes) {
    EXPECT_EQ(SafeDateText("5/4/08"), "5-4-08");
    // The literal holds single backslashes, so the input is 2008\05\04.
    EXPECT_EQ(SafeDateText("2008\\05\\04"), "2008-05-04");
    EXPECT_EQ(SafeDateText("04.05.2008"), "04.05.2008");
    EXPECT_EQ(DatedFolder("/opt/p", "5/4/08"), "/opt/p/Pic5-4-08");
    EXPECT_EQ(DatedTarget("/opt/p", "5/4/08", "7", ".PNG"), "/opt/p/Pic5-4-08/7.PNG");
}

TEST(Paths, EmptyNameLeavesTheExtensionAlone) {
    EXPECT_EQ(WriteName("", ".JPG"), ".JPG");
}

}  // namespace
}  // namespace core
