#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QUrl>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "tests/flow/flow_fixture.h"

namespace flow_test {
namespace {

// Stands in for the desktop's file manager and remembers what it was handed.
class FileManager : public QObject {
    Q_OBJECT
public:
    FileManager() { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~FileManager() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class StatusLineTest : public FlowTest {
protected:
    std::string Status() { return Form().status_line().Text(); }
};

TEST_F(StatusLineTest, SaysWhatEachSaveReSaveAndRefusalDid) {
    const fs::path photo = MakePicture("photo.jpg", 1024, 768);
    ASSERT_TRUE(DropOnTarget(4, {photo}));
    EXPECT_EQ(Status(), "Сохранено: Pic04.05.2008/50600.JPG — 800 × 600");
    EXPECT_EQ(Form().status_line().Target(), Dated().string());

    // A re-save by a press writes under the write name in the current folder.
    Press(Form().PicRaz[6],
          QPoint(Form().PicRaz[6].widget().width() - 4, Form().PicRaz[6].widget().height() - 4));
    EXPECT_EQ(Status(), "Сохранено: 50600.JPG — 400 × 300");
    EXPECT_EQ(Form().status_line().Target(), program_.string());

    // Without auto-save a drop holds the picture and says so.
    Form().Check1.SetValue(0);
    Form().Check1_Click();
    ASSERT_TRUE(DropOnTarget(5, {photo}));
    EXPECT_EQ(Status(), "Открыто: «photo.jpg» — 1024 × 768");

    // A typed name that cannot be a file name.
    Form().Text1.SetText("a/b");
    QTest::mouseClick(&Form().Command1.widget(), Qt::LeftButton);
    EXPECT_EQ(Status().rfind("Не сохранено: ", 0), 0u) << Status();
    EXPECT_EQ(Form().status_line().Target(), "");

    // A file that is no picture: nothing converted, and the status says which and why.
    ASSERT_TRUE(DropOnTarget(5, {MakeFile("notes.txt", "text")}));
    EXPECT_EQ(
        Status(),
        "Не удалось открыть рисунок «notes.txt»: Это не рисунок или формат не поддерживается");
}

TEST_F(StatusLineTest, AClickOnTheWrittenFileOpensItsFolderAndTheTextCanBeSelected) {
    FileManager file_manager;
    ASSERT_TRUE(DropOnTarget(4, {MakePicture("photo.jpg", 1024, 768)}));
    forms::StatusLine& line = Form().status_line();
    EXPECT_TRUE(line.label().textInteractionFlags() & Qt::TextSelectableByMouse);
    const QRect link = line.LinkRect();
    ASSERT_FALSE(link.isEmpty());
    QTest::mouseClick(&line.widget(), Qt::LeftButton, Qt::NoModifier, link.center());
    ASSERT_EQ(file_manager.opened.size(), 1);
    EXPECT_EQ(file_manager.opened[0].toLocalFile().toStdString(), Dated().string());
    // A click on the text beside the link opens nothing.
    QTest::mouseClick(&line.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(link.right() + 40, 5));
    EXPECT_EQ(file_manager.opened.size(), 1);
}

TEST_F(StatusLineTest, AtStartUpItSaysWhereThePicturesGoAndTheFolderOpensOnAClick) {
    FileManager file_manager;
    struct Copy {
        const char* what;
        bool installed;
        fs::path filed;  // the folder that stands for the program folder
    };
    const std::vector<Copy> copies = {
        {"a copy run where it lies", false, program_},
        {"an installed copy", true, root_ / "home" / "Pictures" / "Ужимчик"},
    };
    for (const Copy& copy : copies) {
        if (copy.installed) {
            fs::create_directories(program_ / ".." / "share" / "uzhimchik");
            std::ofstream(program_ / std::string(forms::kInstallMark)) << "installed";
        }
        form_.reset();
        file_manager.opened.clear();
        const fs::path dated = copy.filed / "Pic04.05.2008";
        EXPECT_EQ(Status(), "Рисунки сохраняются в " + dated.string()) << copy.what;
        forms::StatusLine& line = Form().status_line();
        EXPECT_EQ(line.Target(), dated.string()) << copy.what;
        QTest::mouseClick(&line.widget(), Qt::LeftButton, Qt::NoModifier, line.LinkRect().center());
        ASSERT_EQ(file_manager.opened.size(), 1) << copy.what;
        EXPECT_EQ(file_manager.opened[0].toLocalFile().toStdString(), dated.string()) << copy.what;
        EXPECT_TRUE(Boxes().empty()) << copy.what;
    }
}

TEST_F(StatusLineTest, WithoutAFolderForThePicturesStartUpSaysNothingThere) {
    std::ofstream(Dated()) << "a plain file where the dated folder would be";
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(Boxes().size(), 1u);
}

// Sets an environment variable (null: unsets it) for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* was = std::getenv(name))
            was_ = was;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (was_)
            ::setenv(name_, was_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> was_;
};

TEST_F(StatusLineTest, AHandOffThatFailsSaysSoWithTheReason) {
    // A system without the desktop's opener and with no browser named: the hand-off has
    // nowhere to go. Qt also looks for a few browsers by name on PATH, which is empty here.
    // (A real opener taking the page is run-window-test.sh's, under X.)
    const fs::path tools = root_ / "tools";
    fs::create_directories(tools);
    ScopedVariable path("PATH", tools.c_str());
    ScopedVariable browser("BROWSER", nullptr);
    ScopedVariable default_browser("DEFAULT_BROWSER", nullptr);
    ScopedVariable desktop("XDG_CURRENT_DESKTOP", nullptr);
    ScopedVariable session("DESKTOP_SESSION", nullptr);
    const std::string no_opener =
        "в системе нет программы xdg-open, которая передаёт адреса "
        "браузеру и файловому менеджеру (она в пакете xdg-utils)";
    Form().Home_Click();
    EXPECT_EQ(Status(), "Не удалось открыть страницу https://example.org/uzhimchik/: " + no_opener);
    // A click on the start-up line's folder is the same hand-off.
    Form().status_line().Show("Рисунки сохраняются в " + Dated().string(), Dated().string(),
                              Dated().string());
    forms::StatusLine& line = Form().status_line();
    QTest::mouseClick(&line.widget(), Qt::LeftButton, Qt::NoModifier, line.LinkRect().center());
    EXPECT_EQ(Status(), "Не удалось открыть папку " + Dated().string() + ": " + no_opener);

    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StatusLineTest, TheStatusBarLiesBelowTheClientAreaAndGrowsTheWindow) {
    Form().Show();
    const QRect client = Form().client().geometry();
    const QRect status = Form().status_line().label().geometry();
    EXPECT_EQ(client.size(), QSize(613, 449));
    EXPECT_EQ(status.top(), client.bottom() + 1);
    EXPECT_EQ(status.width(), 613);
    EXPECT_GE(status.height(), Form().status_line().label().fontMetrics().height());
    EXPECT_EQ(Form().widget().height(), status.bottom() + 1);
}

}  // namespace
}  // namespace flow_test

#include "status_test.moc"
