/*
 * Checks the services around the forms: making and finding folders, recording message boxes, and
 * the clock and program folder that an environment supplies. The folder tests work on the real
 * file system, in a temporary root that holds one folder and one plain file. The other tests need
 * no fixture and check only what the objects hand back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/forms/environment.h"
#include "platform/forms/folders.h"
#include "platform/forms/message_box.h"

namespace {

namespace fs = std::filesystem;

class FoldersTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() /
               ("uzh-forms-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended early may have left a folder under the same name, and its contents
        // would change the answers.
        fs::remove_all(root);
        fs::create_directories(root / "folder");
        std::ofstream(root / "file") << "x";
    }
    void TearDown() override { fs::remove_all(root); }
    std::string At(const char* name) const { return (root / name).string(); }

    fs::path root;
};

TEST_F(FoldersTest, EntryExistsCountsFoldersAndFiles) {
    struct Case {
        const char* name;
        bool exists;
    };
    for (const Case& c : {Case{"folder", true}, Case{"file", true}, Case{"missing", false},
                          Case{"missing/deeper", false}, Case{"file/under", false}}) {
        const auto answer = forms::EntryExists(At(c.name));
        // The lookup itself can fail, so the test first asks whether there is an answer and only
        // then what it is. A missing parent, or a plain file in the middle of the path, is an
        // ordinary "no" and not a failure.
        ASSERT_TRUE(answer) << c.name;
        EXPECT_EQ(answer.value(), c.exists) << c.name;
    }
}

TEST_F(FoldersTest, MakeFolderMakesOneLevel) {
    ASSERT_TRUE(forms::MakeFolder(At("Pic04.05.2008")));
    EXPECT_TRUE(fs::is_directory(root / "Pic04.05.2008"));
    // Another copy of the program may have made it a moment before.
    EXPECT_TRUE(forms::MakeFolder(At("Pic04.05.2008")));
}

TEST_F(FoldersTest, MakeFoldersMakesEveryMissingLevel) {
    ASSERT_TRUE(forms::MakeFolders(At("Картинки/Ужимчик")));
    EXPECT_TRUE(fs::is_directory(root / "Картинки" / "Ужимчик"));
    // With both levels already there, the call must still succeed.
    ASSERT_TRUE(forms::MakeFolders(At("Картинки/Ужимчик")));
    // A plain file cannot hold a folder, so the work stops at the level right below it, and the
    // reason has to contain that path.
    const core::Status under_file = forms::MakeFolders(At("file/Картинки/Ужимчик"));
    ASSERT_FALSE(under_file);
    EXPECT_NE(under_file.reason().find(At("file/Картинки")), std::string::npos)
        << under_file.reason();
}

TEST_F(FoldersTest, MakeFolderNamesTheFolderAndTheReason) {
    struct Case {
        const char* name;
        const char* reason;
    };
    // Three ways to fail: the parent is missing, the parent is a plain file, or a plain file
    // already has the name. The last differs from an existing folder, which counts as success.
    for (const Case& c : {Case{"missing/Pic", "файл или папка не найдены"},
                          Case{"file/Pic", "часть пути не является папкой"},
                          Case{"file", "такое имя уже занято"}}) {
        const core::Status made = forms::MakeFolder(At(c.name));
        ASSERT_FALSE(made) << c.name;
        EXPECT_NE(made.reason().find(At(c.name)), std::string::npos) << made.reason();
        EXPECT_NE(made.reason().find(c.reason), std::string::npos) << made.reason();
    }
}

TEST(MessageBoxes, ARecorderTakesTheBoxesWithTheirCaption) {
    forms::MessageBoxRecorder outer;
    {
        // The newest recorder takes the boxes until this block ends; after that they go to the
        // outer one again.
        forms::MessageBoxRecorder inner;
        // Called with the text alone, so the expected entry shows the default icon and caption.
        forms::MsgBox("ERROR!     Нет тямы");
        forms::MsgBox("Такое имя уже есть!", forms::MsgIcon::Warning, "Занято");
        const std::vector<forms::MessageBoxCall> expected = {
            {"ERROR!     Нет тямы", forms::MsgIcon::None, "Ужимчик"},
            {"Такое имя уже есть!", forms::MsgIcon::Warning, "Занято"},
        };
        EXPECT_EQ(inner.calls(), expected);
    }
    EXPECT_TRUE(outer.calls().empty());
    forms::MsgBox("после");
    ASSERT_EQ(outer.calls().size(), 1u);
    EXPECT_EQ(outer.calls()[0].text, "после");
}

TEST(Environments, AFixedClockHandsOutItsReadingsInTurn) {
    // The times lie on either side of midnight, which is 86400 seconds, and the dates change with
    // them.
    forms::FixedEnvironment clock("/prog", {"04.05.2008", "05.05.2008"}, {86399.6f, 0.4f});
    EXPECT_EQ(clock.DateText(), "04.05.2008");
    EXPECT_EQ(clock.DateText(), "05.05.2008");
    // Once the list is used up, the last date is given again, and this reading still counts as the
    // third.
    EXPECT_EQ(clock.DateText(), "05.05.2008");
    EXPECT_EQ(clock.date_readings(), 3);
    EXPECT_FLOAT_EQ(clock.TimeOfDay(), 86399.6f);
    EXPECT_FLOAT_EQ(clock.TimeOfDay(), 0.4f);
    EXPECT_EQ(forms::SystemEnvironment("/given").ProgramFolder(), "/given");
}

}  // namespace
