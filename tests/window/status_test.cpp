#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QTest>
#include <QUrl>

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
    Press(Form().PicRaz[6], QPoint(Form().PicRaz[6].width() - 4, Form().PicRaz[6].height() - 4));
    EXPECT_EQ(Status(), "Сохранено: 50600.JPG — 400 × 300");
    EXPECT_EQ(Form().status_line().Target(), program_.string());

    // Without auto-save a drop holds the picture and says so.
    Form().Check1.SetValue(0);
    Form().Check1_Click();
    ASSERT_TRUE(DropOnTarget(5, {photo}));
    EXPECT_EQ(Status(), "Открыто: «photo.jpg» — 1024 × 768");

    // A typed name that cannot be a file name.
    Form().Text1.SetText("a/b");
    QTest::mouseClick(&Form().Command1, Qt::LeftButton);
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
    EXPECT_TRUE(line.textInteractionFlags() & Qt::TextSelectableByMouse);
    const QRect link = line.LinkRect();
    ASSERT_FALSE(link.isEmpty());
    QTest::mouseClick(&line, Qt::LeftButton, Qt::NoModifier, link.center());
    ASSERT_EQ(file_manager.opened.size(), 1);
    EXPECT_EQ(file_manager.opened[0].toLocalFile().toStdString(), Dated().string());
    // A click on the text beside the link opens nothing.
    QTest::mouseClick(&line, Qt::LeftButton, Qt::NoModifier, QPoint(link.right() + 40, 5));
    EXPECT_EQ(file_manager.opened.size(), 1);
}

TEST_F(StatusLineTest, TheStatusBarLiesBelowTheClientAreaAndGrowsTheWindow) {
    Form().Show();
    const QRect client = Form().client().geometry();
    const QRect status = Form().status_line().geometry();
    EXPECT_EQ(client.size(), QSize(613, 449));
    EXPECT_EQ(status.top(), client.bottom() + 1);
    EXPECT_EQ(status.width(), 613);
    EXPECT_GE(status.height(), Form().status_line().fontMetrics().height());
    EXPECT_EQ(Form().height(), status.bottom() + 1);
}

}  // namespace
}  // namespace flow_test

#include "status_test.moc"
