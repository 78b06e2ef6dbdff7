/*
 * Writes a picture through the form and then takes the written file out again, by Ctrl+C and by
 * dropping it back on the window. Each test first makes a last written picture by a drop or a
 * save, since both ways start from it. The results are then read where another program would see
 * them: in the clipboard's formats, in the status line and in the files on disk.
 */
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <string>

#include "platform/forms/picture_file_data.h"
#include "tests/flow/flow_fixture.h"
#include "window/written_picture.h"

namespace flow_test {
namespace {

// The last written picture handed to other programs: copied to the clipboard, and dragged
// from the preview onto the window's own targets.
class ResultOutTest : public FlowTest {
protected:
    // Focus goes to a target first, so that no text field holds it and takes the key for its own
    // text. The wait lets the caller read the clipboard and the status line right after the call.
    void CopyKey() {
        Form().widget().activateWindow();
        QApplication::setActiveWindow(&Form().widget());
        Form().PicRaz[4].widget().setFocus();
        QTest::keyClick(&Form().widget(), Qt::Key_C, Qt::ControlModifier);
        Form().WaitUntilIdle();
    }
    std::string Status() { return Form().status_line().Text(); }
};

// Asks the reader for the size without decoding the picture. Bytes that are not in `format` give
// an invalid size, so a comparison with a real one fails.
QSize SizeOfData(const QByteArray& bytes, const char* format) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    return reader.size();
}

TEST_F(ResultOutTest, CtrlCPutsTheLastWrittenPictureOnTheClipboardAsAFileAndAsPictureData) {
    // A known text shows that a refused copy leaves the clipboard as it was.
    QApplication::clipboard()->setText("before");
    CopyKey();
    EXPECT_EQ(Status(), "Копировать нечего: ни один рисунок ещё не записан");
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    ASSERT_TRUE(DropOnTarget(4, {MakePicture("фото 1.jpg", 1024, 768)}));
    const fs::path written = Dated() / "50600.JPG";
    CopyKey();
    EXPECT_EQ(Status(), "Скопировано: Pic04.05.2008/50600.JPG");
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The list is compared in order. The JPEG entry carries the bytes of the file, while the PNG
    // entry is checked by its size only, as the file itself is a JPEG.
    EXPECT_EQ(data->formats(), (QStringList{"text/uri-list", "x-special/gnome-copied-files",
                                            "image/png", "image/jpeg"}));
    const QByteArray url = forms::FileUrl(written.string());
    EXPECT_EQ(data->data("text/uri-list"), url + "\r\n");
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(written))});
    EXPECT_EQ(data->data("x-special/gnome-copied-files"), "copy\n" + url);
    EXPECT_EQ(data->data("image/jpeg").toStdString(), ReadBytes(written));
    EXPECT_EQ(SizeOfData(data->data("image/png"), "png"), QSize(800, 600));

    // A re-save is the last written picture; a PNG is handed over as it is.
    ChooseFormat(3);
    Press(Form().PicRaz[6],
          QPoint(Form().PicRaz[6].widget().width() - 4, Form().PicRaz[6].widget().height() - 4));
    CopyKey();
    // Fetched again because the clipboard owns its data and the pointer from before the second
    // copy is no longer valid.
    data = QApplication::clipboard()->mimeData();
    EXPECT_EQ(data->formats(),
              (QStringList{"text/uri-list", "x-special/gnome-copied-files", "image/png"}));
    EXPECT_EQ(data->data("image/png").toStdString(), ReadBytes(program_ / "50600.PNG"));

    // The path is still remembered as the last written one, so this copy has to notice that the
    // file is gone.
    fs::remove(program_ / "50600.PNG");
    CopyKey();
    EXPECT_EQ(Status(),
              "Копировать нечего: файла «" + (program_ / "50600.PNG").string() + "» больше нет");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ResultOutTest, CtrlCInANameFieldCopiesItsText) {
    Form().Check1.SetValue(0);
    Form().Check1_Click();
    ASSERT_TRUE(DropOnTarget(4, {MakePicture("photo.jpg", 640, 480)}));
    Form().Command1_Click();
    // A written picture exists, so the text found on the clipboard below shows that the field took
    // the key before the form did.
    ASSERT_FALSE(Form().LastWrittenFile().empty());
    Form().widget().activateWindow();
    QApplication::setActiveWindow(&Form().widget());
    Form().Text2[0].edit().setFocus();
    Form().Text2[0].edit().selectAll();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), Form().Text2[0].Text());
}

TEST_F(ResultOutTest, TheResultDroppedBackOnATargetIsWrittenThereAsAPressWritesIt) {
    ASSERT_TRUE(DropOnTarget(4, {MakePicture("photo.jpg", 1024, 768)}));
    const Listing dated = ListFiles(Dated());
    // Built once, from the path of the dated file, and used for both drops, even though the first
    // drop writes another file.
    forms::PictureFileData result(Form().LastWrittenFile(), window::WrittenPictureBytes());
    ASSERT_TRUE(test_support::DropAt(Form().PicRaz[9], QPoint(4, 4), result));
    Form().WaitUntilIdle();
    EXPECT_EQ(ReadWithQt(program_ / "50600.JPG").image.size(), QSize(160, 120));
    ASSERT_TRUE(test_support::DropAt(Form().Label4[6], QPoint(2, 2), result));
    Form().WaitUntilIdle();
    // Both drops write the same name: 160 x 120 from target 9 is replaced by 400 x 300 from the
    // caption of target 6.
    EXPECT_EQ(ReadWithQt(program_ / "50600.JPG").image.size(), QSize(400, 300));
    // Not a drop: nothing loaded or filed anew, the marked target stays.
    EXPECT_EQ(ListFiles(Dated()), dated);
    EXPECT_EQ(TargetColours(), ColoursMarking(4));
    // The preview itself does not take it.
    EXPECT_FALSE(test_support::DropAt(Form().picMove, QPoint(4, 4), result));
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace flow_test
