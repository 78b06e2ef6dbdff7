/*
 * Checks how names on disk are judged and folders made: when a name counts as taken, what
 * WriteFile does at such a name, and what MakeFolder and MakeFolders report when they cannot go
 * on. Each test works on real entries under a root of its own, which SetUp fills with one ordinary
 * file and one folder. Paths go through At, so nothing depends on the current folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/kernel/atomic_file.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/name_taken.h"

namespace {

namespace fs = std::filesystem;

class FoldersTest : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test programs running at the same time apart;
        // remove_all then clears what an earlier run with the same id may have left.
        root = fs::temp_directory_path() /
               ("uzh-folders-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "folder");
        std::ofstream(root / "file") << "x";
    }
    void TearDown() override { fs::remove_all(root); }
    // Joining keeps a trailing slash, which the cases "folder/" and "file/" rely on.
    std::string At(const char* name) const { return (root / name).string(); }

    fs::path root;
};

// The save, the folder test and the re-save ask this one question: a dangling link's name
// is taken, and nothing is ever published through it.
TEST_F(FoldersTest, ANameIsTakenByWhateverEntryBearsItADanglingLinkToo) {
    fs::create_symlink(root / "file", root / "link.JPG");
    fs::create_symlink(root / "folder", root / "link-folder");
    // gone.JPG is never created, so this link leads nowhere.
    fs::create_symlink(root / "gone.JPG", root / "dangling.JPG");
    struct Case {
        std::string name;
        bool taken;
    };
    // A trailing slash asks for a folder: "folder/" and "link-folder/" lead to one, while "file/"
    // names nothing that can exist.
    const Case cases[] = {
        {"file", true},         {"folder", true},
        {"folder/", true},      {"link.JPG", true},
        {"link-folder/", true}, {"dangling.JPG", true},
        {"FILE", false},  // names are case-sensitive here
        {"file/", false},       {"file/under", false},
        {"missing", false},     {"missing/deeper", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kernel::NameTaken(At(c.name.c_str())), c.taken) << c.name;
    // Asked without At, which would turn the empty name into the root folder itself, a taken name.
    EXPECT_FALSE(kernel::NameTaken(""));

    // The link itself is what bears the name, not the file it would lead to.
    const std::optional<kernel::FileIdentity> dangling = kernel::EntryAt(At("dangling.JPG"));
    ASSERT_TRUE(dangling);
    struct stat link {};
    // lstat describes the link; stat would follow it and fail, as its target is missing.
    ASSERT_EQ(::lstat(At("dangling.JPG").c_str(), &link), 0);
    EXPECT_EQ(*dangling, kernel::IdentityOf(link));

    // Publishing there takes the next number or none, and never makes the link's target.
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    const kernel::FileWrite refused =
        kernel::WriteFile(At("dangling.JPG"), bytes, kernel::Publish::NeverReplacing());
    EXPECT_EQ(refused.end, kernel::FileWrite::End::NameTaken);
    const kernel::FileWrite numbered = kernel::WriteFile(
        At("dangling.JPG"), bytes,
        kernel::Publish::NumberingWhenTaken(
            [&](int n) { return At("dangling") + "-" + std::to_string(n) + ".JPG"; }, 9));
    ASSERT_TRUE(numbered.written()) << numbered.reason;
    // The bare name counts as the first, so numbering starts at 2 although "dangling-1.JPG" is
    // free as well.
    EXPECT_EQ(numbered.path, At("dangling-2.JPG"));
    EXPECT_FALSE(fs::exists(root / "gone.JPG"));
    EXPECT_TRUE(fs::is_symlink(root / "dangling.JPG"));
}

TEST_F(FoldersTest, MakeFolderMakesOneLevel) {
    ASSERT_TRUE(kernel::MakeFolder(At("Pic04.05.2008")));
    EXPECT_TRUE(fs::is_directory(root / "Pic04.05.2008"));
    // Another copy of the program may have made it a moment before.
    EXPECT_TRUE(kernel::MakeFolder(At("Pic04.05.2008")));
}

TEST_F(FoldersTest, MakeFoldersMakesEveryMissingLevel) {
    ASSERT_TRUE(kernel::MakeFolders(At("Картинки/Ужимчик")));
    EXPECT_TRUE(fs::is_directory(root / "Картинки" / "Ужимчик"));
    // Levels that are already there are no failure, so a repeated call succeeds.
    ASSERT_TRUE(kernel::MakeFolders(At("Картинки/Ужимчик")));
    // An ordinary file stands where a folder is needed, so making stops at the first level below
    // it, and the reason has to contain that path.
    const core::Status under_file = kernel::MakeFolders(At("file/Картинки/Ужимчик"));
    ASSERT_FALSE(under_file);
    EXPECT_NE(under_file.reason().find(At("file/Картинки")), std::string::npos)
        << under_file.reason();
}

TEST_F(FoldersTest, MakeFolderNamesTheFolderAndTheReason) {
    struct Case {
        const char* name;
        core::Failure code;
        const char* reason;
    };
    // The first two share the code NotFound and differ in words alone. An existing entry is an
    // error here because it is a file; an existing folder passes, as MakeFolderMakesOneLevel
    // shows.
    for (const Case& c :
         {Case{"missing/Pic", core::Failure::NotFound, "файл или папка не найдены"},
          Case{"file/Pic", core::Failure::NotFound, "часть пути не является папкой"},
          Case{"file", core::Failure::NameTaken, "такое имя уже занято"}}) {
        const core::Status made = kernel::MakeFolder(At(c.name));
        ASSERT_FALSE(made) << c.name;
        EXPECT_EQ(made.code(), c.code) << made.reason();
        // words holds the bare cause, while reason() wraps it in a sentence with the folder's
        // path.
        EXPECT_EQ(made.error().words, c.reason);
        EXPECT_EQ(made.reason(), "Не удалось создать папку «" + At(c.name) + "»: " + c.reason);
    }
}

}  // namespace
