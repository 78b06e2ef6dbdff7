/*
 * Checks PathFileExistsA against a real scratch folder holding a file, a folder and three symbolic
 * links. A table pairs each path with the expected answer, and empty and null paths are checked
 * apart from it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/shell/shell.h"

namespace {

namespace fs = std::filesystem;

TEST(PathFileExistsA, AnswersForFilesFoldersAndLinks) {
    std::string pattern = (fs::temp_directory_path() / "uzh-exists-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    std::ofstream(dir / "50600.JPG") << "x";
    fs::create_directory(dir / "Pic04.05.2008");
    fs::create_symlink(dir / "50600.JPG", dir / "link.JPG");
    fs::create_symlink(dir / "Pic04.05.2008", dir / "link-folder");
    // The target is never created, so this link exists only as a name.
    fs::create_symlink(dir / "gone.JPG", dir / "dangling.JPG");

    // A trailing slash demands a folder: it holds for the folder and for the link to one, but not
    // for "50600.JPG/", although that file exists.
    const struct {
        fs::path path;
        bool exists;
    } cases[] = {
        {dir / "50600.JPG", true},      {dir / "Pic04.05.2008", true},
        {dir / "Pic04.05.2008/", true}, {dir / "link.JPG", true},
        {dir / "link-folder/", true},   {dir / "dangling.JPG", true},  // the name is taken
        {dir / "50600.jpg", false},  // names are case-sensitive here
        {dir / "50600.JPG/", false},    {dir / "Pic05.05.2008" / "50600.JPG", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::PathFileExistsA(c.path.c_str()), c.exists) << c.path;
    EXPECT_FALSE(shell::PathFileExistsA(""));
    EXPECT_FALSE(shell::PathFileExistsA(nullptr));
    fs::remove_all(dir);
}

}  // namespace
