/*
 * Runs the form's start-up, Form_Load, against prepared folders and checks three things: the
 * form's state, what lies on disk under folder_, and which message boxes were recorded in boxes_.
 * Most tests use the fixture's form and environment; those that need their own dates or several
 * forms build a window::Form1 themselves. Folders, marks and the environment's settings have to be
 * in place before Form_Load, which reads them. Start-up can also change the process's current
 * folder, so the tests that redirect the filing hold a guard that puts it back.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/window/form_fixture.h"
#include "window/colours.h"

namespace {

namespace fs = std::filesystem;
using StartupTest = FormTest;

int RedFrames(const window::Form1& form) {
    int red = 0;
    for (const forms::Shape& frame : form.Shape9)
        red += frame.BorderColor() == window::colours::kRed;
    return red;
}

TEST_F(StartupTest, ChoosesJpgAndShowsTheWindow) {
    window::Form1& form = Form();
    // A value start-up would not choose, so the 0 checked below has to come from Form_Load and not
    // from a fresh form.
    form.SizeIndex = 7;
    form.Form_Load();
    EXPECT_TRUE(form.widget().isVisible());
    EXPECT_EQ(form.SizeIndex, 0);
    EXPECT_EQ(form.FileExt, ".JPG");
    // One red frame in all, together with the check of index 2, rules out a second format being
    // marked as well.
    EXPECT_EQ(RedFrames(form), 1);
    EXPECT_EQ(form.Shape9[2].BorderColor(), window::colours::kRed);
    EXPECT_EQ(form.Shape9[0].BorderColor(), window::colours::kCyan);
    EXPECT_TRUE(form.Picture2.widget().isHidden());
    EXPECT_TRUE(boxes_.calls().empty());
}

TEST_F(StartupTest, MakesTheDatedFolderOnce) {
    Form().Form_Load();
    EXPECT_TRUE(fs::is_directory(folder_ / "Pic04.05.2008"));
    // Counts only the entries directly in folder_: the dated folder and nothing beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
    EXPECT_TRUE(boxes_.calls().empty());
}

TEST_F(StartupTest, LeavesAnExistingFolderAndItsContentsAlone) {
    fs::create_directory(folder_ / "Pic04.05.2008");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // start-up runs.
    std::ofstream(folder_ / "Pic04.05.2008" / "50600.JPG") << "picture";
    Form().Form_Load();
    std::ifstream kept(folder_ / "Pic04.05.2008" / "50600.JPG");
    std::string content;
    kept >> content;
    EXPECT_EQ(content, "picture");
    EXPECT_TRUE(boxes_.calls().empty());
}

TEST_F(StartupTest, APlainFileOfThatNameCountsAsTheFolderAndIsReportedOnce) {
    std::ofstream(folder_ / "Pic04.05.2008") << "not a folder";
    Form().Form_Load();
    EXPECT_TRUE(fs::is_regular_file(folder_ / "Pic04.05.2008"));
    // Comparing the whole list checks the number of boxes as well as the text: a second report
    // would fail here.
    const std::vector<forms::MessageBoxCall> expected = {
        {"Вместо папки для рисунков «" + (folder_ / "Pic04.05.2008").string() +
             "» лежит файл с тем же именем.\nПока он там, рисунки не сохраняются.",
         forms::MsgIcon::Warning, "Ужимчик"}};
    EXPECT_EQ(boxes_.calls(), expected);
    // FolderExists answers true for a plain file too, which is why start-up does not try to make
    // the folder over it. A path below that file does not exist.
    EXPECT_TRUE(Form().FolderExists((folder_ / "Pic04.05.2008").string()));
    EXPECT_FALSE(Form().FolderExists((folder_ / "Pic04.05.2008" / "x").string()));
}

TEST_F(StartupTest, SeparatorsInTheDateMakeOneFolder) {
    // Each slash becomes a hyphen, 5/4/08 giving Pic5-4-08; left as they are, they would nest
    // three folders.
    forms::FixedEnvironment slashes(folder_.string(), {"5/4/08"}, {0});
    window::Form1 form(slashes);
    form.Form_Load();
    EXPECT_TRUE(fs::is_directory(folder_ / "Pic5-4-08"));
}

TEST_F(StartupTest, TheFolderIsMadeForTheDateReadAfterTheTest) {
    // The clock passes midnight between the test and the making of the folder.
    forms::FixedEnvironment midnight(folder_.string(), {"04.05.2008", "05.05.2008"}, {0});
    window::Form1 form(midnight);
    form.Form_Load();
    EXPECT_TRUE(fs::is_directory(folder_ / "Pic05.05.2008"));
    EXPECT_FALSE(fs::exists(folder_ / "Pic04.05.2008"));
    // One reading for the test and one for the making: the first gives 04.05.2008, the second
    // 05.05.2008, and only the second names a folder.
    EXPECT_EQ(midnight.date_readings(), 2);
}

// Start-up enters the picture folder; the test's own folder is entered again after it.
class ScopedCurrentFolder {
public:
    // Has to be constructed before Form_Load. The destructor also runs when a failed ASSERT leaves
    // the test early, so later tests start from the same folder.
    ScopedCurrentFolder() : saved_(fs::current_path()) {}
    ~ScopedCurrentFolder() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

TEST_F(StartupTest, AFolderForThePicturesThatCannotBeMadeIsReportedOnceAndTheProgramGoesOn) {
    // Neither the program's folder nor the picture folder can be made: both lie under a
    // plain file.
    std::ofstream(folder_ / "file") << "x";
    // A path through a plain file fails even for root, whom permission bits would not stop.
    const fs::path unwritable = folder_ / "file" / "sub";
    environment_.set_program_folder(unwritable.string());
    environment_.set_pictures_folder((unwritable / "Pictures").string());
    ScopedCurrentFolder here;
    window::Form1& form = Form();
    form.Form_Load();

    // ASSERT, since the next line indexes the list.
    ASSERT_EQ(boxes_.calls().size(), 1u);
    const forms::MessageBoxCall& call = boxes_.calls()[0];
    EXPECT_EQ(call.icon, forms::MsgIcon::Warning);
    EXPECT_EQ(call.caption, "Ужимчик");
    // Both folders fail, yet the single box names the program's folder.
    EXPECT_EQ(call.text, "Не удалось создать папку «" + unwritable.string() +
                             "»: часть пути не является папкой.\nПока этой папки нет, рисунки "
                             "не сохраняются.");
    EXPECT_TRUE(form.widget().isVisible());
    EXPECT_EQ(form.FileExt, ".JPG");
    // The form still answers clicks after the failure: the format moves from .JPG to .PNG.
    form.Image2_Click(3);
    EXPECT_EQ(form.FileExt, ".PNG");
}

TEST_F(StartupTest, AnInstalledCopyFilesIntoThePictureFolderThoughItCanWriteItsOwn) {
    // Every folder here can be written, as root's /usr/local/bin or a ~/.local/bin can:
    // only the mark the install lays beside bin/ tells an installed copy.
    struct Copy {
        const char* what;
        fs::path bin;
        bool marked;
    };
    const std::vector<Copy> copies = {
        {"a /usr/local install", folder_ / "usr" / "local" / "bin", true},
        {"a ~/.local install", folder_ / "home" / ".local" / "bin", true},
        {"a copy carried to a stick", folder_ / "stick" / "bin", false},
    };
    for (const Copy& copy : copies) {
        // Comes first because the ".." below is resolved through bin, which must exist by then.
        fs::create_directories(copy.bin);
        if (copy.marked) {
            fs::create_directories(copy.bin / ".." / "share" / "uzhimchik");
            std::ofstream(copy.bin / std::string(forms::kInstallMark)) << "installed";
        }
        environment_.set_program_folder(copy.bin.string());
        ScopedCurrentFolder here;
        // A new form for each copy, so that the filing folder is worked out afresh from the
        // program folder just set.
        window::Form1 form(environment_);
        form.Form_Load();
        const fs::path filing = copy.marked ? folder_ / "Pictures" / "Ужимчик" : copy.bin;
        EXPECT_EQ(form.FilingFolder(), filing.string()) << copy.what;
        EXPECT_TRUE(fs::is_directory(filing / "Pic04.05.2008")) << copy.what;
        // A marked copy leaves its bin empty, the mark lying outside it; the unmarked one has the
        // dated folder there.
        EXPECT_EQ(fs::is_empty(copy.bin), copy.marked) << copy.what;
        EXPECT_TRUE(boxes_.calls().empty()) << copy.what;
    }
}

TEST_F(StartupTest, APictureFolderThatCouldNotBeMadeIsMadeBySaveOnceItCanBe) {
    // An installed copy whose picture folder lies under a plain file at start-up.
    const fs::path bin = folder_ / "usr" / "bin";
    fs::create_directories(folder_ / "usr" / "share" / "uzhimchik");
    fs::create_directories(bin);
    std::ofstream(bin / std::string(forms::kInstallMark)) << "installed";
    environment_.set_program_folder(bin.string());
    // This plain file stands where a parent of the picture folder should be, and blocks it until
    // it is removed.
    std::ofstream(folder_ / "home") << "x";
    const fs::path pictures = folder_ / "home" / "Pictures";
    environment_.set_pictures_folder(pictures.string());
    ScopedCurrentFolder here;
    // Set after the guard has saved the old folder. It differs from the picture folder, so a
    // re-save that went to the wrong place would show.
    fs::current_path(folder_);  // started from here
    window::Form1& form = Form();
    form.Form_Load();
    ASSERT_EQ(boxes_.calls().size(), 1u);

    // The save says why there is no folder: the reason it could not be made.
    form.Text1.SetText("first");
    form.Command1_Click();
    ASSERT_EQ(boxes_.calls().size(), 2u);
    EXPECT_NE(boxes_.calls()[1].text.find("Не удалось создать папку «" + pictures.string() +
                                          "»: часть пути не является папкой"),
              std::string::npos)
        << boxes_.calls()[1].text;

    // Once the way is clear, the next save makes the folders and files the picture.
    fs::remove(folder_ / "home");
    form.Command1_Click();
    // Still the two earlier boxes: the save that succeeds adds none.
    EXPECT_EQ(boxes_.calls().size(), 2u);
    EXPECT_TRUE(fs::is_regular_file(pictures / "Ужимчик" / "Pic04.05.2008" / "first.JPG"));
    // And it is the current folder, as start-up would have made it: a press on a target
    // re-saves there, not in the folder the program was started from.
    form.PicRaz_MouseDown(5);
    EXPECT_EQ(boxes_.calls().size(), 2u);
    // The re-save lands directly in the current folder, while the save above went into its dated
    // subfolder.
    EXPECT_TRUE(fs::is_regular_file(pictures / "Ужимчик" / "first.JPG"));
}

TEST_F(StartupTest, AReadOnlyProgramFolderFilesIntoThePictureFolderWithoutAWord) {
    const fs::path readonly = folder_ / "ro";
    fs::create_directory(readonly);
    // A read-only file system refuses writes even to root, but mounting one needs privileges;
    // without them the test fails and is not skipped.
    if (::mount("tmpfs", readonly.c_str(), "tmpfs", MS_RDONLY, "size=16k") != 0)
        FAIL() << "no permission to mount a read-only file system here";
    environment_.set_program_folder(readonly.string());
    ScopedCurrentFolder here;
    Form().Form_Load();
    const fs::path pictures = folder_ / "Pictures" / "Ужимчик";
    EXPECT_EQ(Form().FilingFolder(), pictures.string());
    // Start-up has moved to the picture folder, so the current folder does not keep the mount busy
    // when it is unmounted below.
    EXPECT_EQ(fs::current_path(), pictures);
    EXPECT_TRUE(fs::is_directory(pictures / "Pic04.05.2008"));
    ::umount(readonly.c_str());
    EXPECT_TRUE(boxes_.calls().empty());
}

}  // namespace
