/*
 * Exercises moving a file by rename, by hard link and by copy, where a taken name must be refused
 * and a failed move must leave the source intact. MoveFileA and MoveFileChecked are tried as a
 * caller would use them, while the fallbacks are also called directly so that they run on a single
 * file system. Tests that need two file systems mount a tmpfs inside the fixture's folder. Entry
 * counts show whether a temporary stayed behind.
 */
#include "platform/kernel/move_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// The unnamed stream closes at the end of the statement, so the contents are flushed before the
// next step looks at the file.
void WriteFile(const fs::path& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

// A missing file also reads as empty, which is why the files here have some contents.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class MoveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "uzh-move-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The mount must go before the folder, since a mount point cannot be removed. MNT_DETACH
        // takes it out of the tree even if something still holds it open.
        if (!mounted_.empty())
            ::umount2(mounted_.c_str(), MNT_DETACH);
        fs::remove_all(dir_);
    }
    // A second file system inside the test folder, or empty when mounting is not allowed.
    fs::path MountTmpfs() {
        const fs::path point = dir_ / "other";
        fs::create_directory(point);
        if (::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=4m") != 0)
            return {};
        // Set only after a successful mount, so TearDown never tries to unmount a plain folder.
        mounted_ = point;
        return point;
    }
    // Every name in `folder`, to see that no temporary was left behind.
    static int EntriesIn(const fs::path& folder) {
        return int(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    fs::path dir_;
    fs::path mounted_;
};

TEST_F(MoveFileTest, MovesIntoAnExistingFolder) {
    WriteFile(dir_ / "50600.JPG", "picture");
    fs::create_directory(dir_ / "Pic04.05.2008");
    const fs::path target = dir_ / "Pic04.05.2008" / "50600.JPG";
    EXPECT_TRUE(kernel::MoveFileA((dir_ / "50600.JPG").c_str(), target.c_str()));
    EXPECT_FALSE(fs::exists(dir_ / "50600.JPG"));
    EXPECT_EQ(ReadFile(target), "picture");
}

TEST_F(MoveFileTest, NeverReplacesAnExistingTarget) {
    WriteFile(dir_ / "new.png", "new");
    WriteFile(dir_ / "old.png", "old");
    // Cleared first so that an EEXIST left by an earlier call cannot satisfy the check below.
    errno = 0;
    EXPECT_FALSE(kernel::MoveFileA((dir_ / "new.png").c_str(), (dir_ / "old.png").c_str()));
    EXPECT_EQ(errno, EEXIST);
    // The refused move left both files in place, so the same pair can be tried again for its
    // worded reason, which must name the source.
    const core::Status status =
        kernel::MoveFileChecked((dir_ / "new.png").string(), (dir_ / "old.png").string());
    ASSERT_FALSE(status);
    EXPECT_NE(status.reason().find("уже занято"), std::string::npos) << status.reason();
    EXPECT_NE(status.reason().find((dir_ / "new.png").string()), std::string::npos);
    EXPECT_EQ(ReadFile(dir_ / "new.png"), "new");
    EXPECT_EQ(ReadFile(dir_ / "old.png"), "old");
}

TEST_F(MoveFileTest, ADanglingLinkTakesTheName) {
    WriteFile(dir_ / "a.gif", "a");
    // An existence check that follows links would call this name free, because its target does not
    // exist; the link itself has to count.
    fs::create_symlink(dir_ / "nowhere", dir_ / "b.gif");
    EXPECT_FALSE(kernel::MoveFileA((dir_ / "a.gif").c_str(), (dir_ / "b.gif").c_str()));
    EXPECT_EQ(ReadFile(dir_ / "a.gif"), "a");
    EXPECT_TRUE(fs::is_symlink(dir_ / "b.gif"));
}

TEST_F(MoveFileTest, FailsWithoutMakingAMissingFolder) {
    WriteFile(dir_ / "a.bmp", "a");
    // The dated folder is absent on purpose: a move must report that and not create it.
    const fs::path target = dir_ / "Pic05.05.2008" / "a.bmp";
    const core::Status status = kernel::MoveFileChecked((dir_ / "a.bmp").string(), target);
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.reason().empty());
    EXPECT_FALSE(fs::exists(dir_ / "Pic05.05.2008"));
    EXPECT_EQ(ReadFile(dir_ / "a.bmp"), "a");
    EXPECT_FALSE(kernel::MoveFileA((dir_ / "missing.bmp").c_str(), (dir_ / "b.bmp").c_str()));
    EXPECT_FALSE(kernel::MoveFileA(nullptr, (dir_ / "b.bmp").c_str()));
}

TEST_F(MoveFileTest, LinkFallbackMovesAndRefusesATakenName) {
    WriteFile(dir_ / "a.tif", "a");
    WriteFile(dir_ / "b.tif", "b");
    // Called directly, so the result does not depend on how MoveFileA chooses its method.
    EXPECT_FALSE(kernel::MoveByLink((dir_ / "a.tif").string(), (dir_ / "b.tif").string()));
    EXPECT_EQ(ReadFile(dir_ / "a.tif"), "a");
    EXPECT_EQ(ReadFile(dir_ / "b.tif"), "b");

    EXPECT_TRUE(kernel::MoveByLink((dir_ / "a.tif").string(), (dir_ / "c.tif").string()));
    EXPECT_FALSE(fs::exists(dir_ / "a.tif"));
    EXPECT_EQ(ReadFile(dir_ / "c.tif"), "a");
    // While both names exist the count is 2; a count of 1 shows that the old name was dropped and
    // the data was not left shared.
    EXPECT_EQ(fs::hard_link_count(dir_ / "c.tif"), 1u);
}

TEST_F(MoveFileTest, RenamingWithinFolderDescriptorsNeverReplaces) {
    fs::create_directory(dir_ / "Pic");
    WriteFile(dir_ / ".x.part", "new");
    WriteFile(dir_ / "Pic" / "taken.jpg", "old");
    const int here = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    const int dated = ::open((dir_ / "Pic").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(here, 0);
    ASSERT_GE(dated, 0);
    // The error number is the return value itself, with 0 for success, so errno is not consulted.
    EXPECT_EQ(kernel::RenameWithoutReplacing(here, ".x.part", dated, "taken.jpg"), EEXIST);
    EXPECT_EQ(ReadFile(dir_ / "Pic" / "taken.jpg"), "old");
    EXPECT_EQ(kernel::RenameWithoutReplacing(here, ".x.part", dated, "free.jpg"), 0);
    EXPECT_EQ(ReadFile(dir_ / "Pic" / "free.jpg"), "new");
    // The previous call already moved the source away, so now the source is what is missing.
    EXPECT_EQ(kernel::RenameWithoutReplacing(here, ".x.part", dated, "again.jpg"), ENOENT);
    // Only the "Pic" folder remains here.
    EXPECT_EQ(EntriesIn(dir_), 1);
    ::close(here);
    ::close(dated);
}

TEST_F(MoveFileTest, CopyFallbackKeepsContentsAndModeAndLeavesNoTemporary) {
    std::string big(300'000, '\0');
    // The bytes repeat every 251 positions, which does not divide a power-of-two buffer size, so a
    // copy that dropped or swapped whole blocks would differ from the original.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7919 % 251);
    WriteFile(dir_ / "a.png", big);
    // Mode 0640, chosen explicitly so that the copy's mode can be compared with known bits.
    fs::permissions(dir_ / "a.png",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_directory(dir_ / "out");
    WriteFile(dir_ / "out" / "taken.png", "taken");

    EXPECT_FALSE(kernel::MoveAcrossFileSystems((dir_ / "a.png").string(),
                                               (dir_ / "out" / "taken.png").string()));
    EXPECT_EQ(ReadFile(dir_ / "out" / "taken.png"), "taken");
    // A folder as the source is refused.
    EXPECT_FALSE(kernel::MoveAcrossFileSystems((dir_ / "out").string(), (dir_ / "out2").string()));

    const fs::path target = dir_ / "out" / "a.png";
    EXPECT_TRUE(kernel::MoveAcrossFileSystems((dir_ / "a.png").string(), target.string()));
    EXPECT_FALSE(fs::exists(dir_ / "a.png"));
    EXPECT_EQ(ReadFile(target), big);
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The count covers "taken.png" and the moved "a.png", so the refused and the successful copy
    // both left no temporary.
    EXPECT_EQ(EntriesIn(dir_ / "out"), 2);
}

TEST_F(MoveFileTest, MovesAcrossFileSystemsWithoutReplacing) {
    const fs::path other = MountTmpfs();
    // Without the right to mount, the test fails and is not skipped, so a run without it cannot
    // pass unnoticed.
    if (other.empty())
        FAIL() << "mounting a tmpfs is not permitted here";
    WriteFile(dir_ / "a.jpg", "across");
    WriteFile(other / "taken.jpg", "taken");
    EXPECT_FALSE(kernel::MoveFileA((dir_ / "a.jpg").c_str(), (other / "taken.jpg").c_str()));
    EXPECT_EQ(ReadFile(other / "taken.jpg"), "taken");
    EXPECT_EQ(ReadFile(dir_ / "a.jpg"), "across");

    EXPECT_TRUE(kernel::MoveFileA((dir_ / "a.jpg").c_str(), (other / "a.jpg").c_str()));
    EXPECT_FALSE(fs::exists(dir_ / "a.jpg"));
    EXPECT_EQ(ReadFile(other / "a.jpg"), "across");
    EXPECT_EQ(EntriesIn(other), 2);
    // The reverse direction, into a folder that does not exist: the source on the tmpfs must
    // survive.
    EXPECT_FALSE(kernel::MoveFileA((other / "a.jpg").c_str(), (dir_ / "none" / "a.jpg").c_str()));
    EXPECT_EQ(ReadFile(other / "a.jpg"), "across");
}

TEST_F(MoveFileTest, AcrossFileSystemsASourceThatCannotBeRemovedStaysTheOnlyCopy) {
    const fs::path other = MountTmpfs();
    if (other.empty())
        FAIL() << "mounting a tmpfs is not permitted here";
    // Written before the remount, after which nothing on that file system can be changed.
    WriteFile(other / "a.gif", "read-only");
    // MS_REMOUNT changes the mount already there, so the file stays and becomes readable but not
    // removable.
    ASSERT_EQ(::mount("tmpfs", other.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=4m"), 0);
    fs::create_directory(dir_ / "out");
    const core::Status status =
        kernel::MoveFileChecked((other / "a.gif").string(), (dir_ / "out" / "a.gif").string());
    ASSERT_FALSE(status);
    EXPECT_NE(status.reason().find("только для чтения"), std::string::npos) << status.reason();
    EXPECT_EQ(ReadFile(other / "a.gif"), "read-only");
    // The source could not be deleted, so no copy may remain at the target either; otherwise the
    // file would exist twice after a reported failure.
    EXPECT_EQ(EntriesIn(dir_ / "out"), 0);
}

}  // namespace
