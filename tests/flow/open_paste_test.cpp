#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "tests/flow/flow_fixture.h"

namespace flow_test {
namespace {

// Pictures brought in without a drag: chosen in the open dialog (Qt's own, which the
// offscreen platform gives, driven by keys) or pasted from the clipboard.
class OpenPasteTest : public FlowTest {
protected:
    void SetUp() override {
        Form().widget().activateWindow();
        QApplication::setActiveWindow(&Form().widget());
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QApplication::setActiveWindow(&Form().widget());  // again after a dialog
        QTest::keyClick(&Form().widget(), key, modifiers);
        Form().WaitUntilIdle();
    }
    // Ctrl+O, then, once the dialog is up, `answer` with it.
    void OpenWith(const std::function<void(QFileDialog&)>& answer) {
        bool answered = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || answered)
                return;
            answered = true;
            answer(*dialog);
        });
        poll.start(10);
        Key(Qt::Key_O);
        EXPECT_TRUE(answered);
    }
    // Types the names into the dialog's name field, as a person does, and presses Enter.
    static void TypeNames(QFileDialog& dialog, const std::string& names) {
        auto* field = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        // The dialog lists its folder on a thread of its own, and takes only names it has
        // listed.
        auto* listing = dialog.findChild<QListView*>("listView");
        ASSERT_NE(listing, nullptr);
        for (int waited = 0; waited < 10000 && listing->model()->rowCount(listing->rootIndex()) < 3;
             waited += 10)
            QTest::qWait(10);
        field->setFocus();
        // What the dialog put there goes, as a person clears it; and as the dialog may
        // still set the field from its listing just then, the names are typed until they
        // stand.
        const QString typed = QString::fromStdString(names);
        for (int attempt = 0; attempt < 10 && field->text() != typed; ++attempt) {
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, typed);
            QTest::qWait(20);
        }
        if (field->text() != typed) {
            ADD_FAILURE() << "the field holds " << field->text().toStdString();
            dialog.reject();  // a failure, not a wait for ever
            return;
        }
        QTest::keyClick(field, Qt::Key_Return);
    }
    void Clipboard(std::unique_ptr<QMimeData> data) {
        QApplication::clipboard()->setMimeData(data.release());  // the clipboard's
    }
    QSize Held() { return {Form().Picture1.PictureWidth(), Form().Picture1.PictureHeight()}; }
};

TEST_F(OpenPasteTest, CtrlOChoosesSeveralPicturesForTheMarkedTargetOrHoldsThem) {
    MakePicture("wide.jpg", 1024, 768);
    MakePicture("tall.png", 600, 900, "PNG");
    MakePicture("last.jpg", 640, 480);
    fs::create_directories(root_ / "home");
    fs::current_path(input_);  // the dialog starts in the folder of pictures; names are typed
    Form().Form_Load();
    fs::current_path(program_);

    // Nothing marked: held as the desktop's Open With holds them, for the first press.
    OpenWith([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        ASSERT_GE(dialog.nameFilters().size(), 2);
        EXPECT_TRUE(dialog.nameFilters()[0].startsWith("Рисунки (*.jpg *.jpeg"));
        EXPECT_TRUE(dialog.nameFilters()[0].contains("*.heic"));
        // The picture folder is not made yet: the dialog opens where it would be, with no
        // name typed in for the person to open.
        EXPECT_EQ(dialog.directory().absolutePath().toStdString(), (root_ / "home").string());
        auto* field = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text().toStdString(), "");
        dialog.setDirectory(QString::fromStdString(input_.string()));
        TypeNames(dialog, "\"wide.jpg\" \"tall.png\"");
    });
    EXPECT_EQ(Held(), QSize(600, 900));
    EXPECT_TRUE(Form().WaitsForTarget());
    EXPECT_EQ(TargetColours(), ColoursMarking(-1));
    EXPECT_FALSE(fs::exists(Dated()) && !fs::is_empty(Dated()));

    // A target marked: the chosen files are a drop there, each filed at its size.
    ASSERT_TRUE(DropOnTarget(6, {input_ / "last.jpg"}));
    OpenWith([&](QFileDialog& dialog) { TypeNames(dialog, "\"wide.jpg\" \"tall.png\""); });
    ASSERT_EQ(ListFiles(Dated()).size(), 3u);
    EXPECT_EQ(ReadWithQt(Dated() / "50600-2.JPG").image.size(), QSize(400, 300));
    EXPECT_EQ(ReadWithQt(Dated() / "50600-3.JPG").image.size(), QSize(200, 300));
    EXPECT_EQ(TargetColours(), ColoursMarking(6));

    // Cancelled: nothing happens.
    OpenWith([](QFileDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(ListFiles(Dated()).size(), 3u);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(OpenPasteTest, PastedFilesGoToTheMarkedTargetOrAreHeld) {
    const fs::path wide = MakePicture("wide.jpg", 1024, 768);
    const fs::path tall = MakePicture("tall photo.png", 600, 900, "PNG");
    Form().Form_Load();
    auto files = std::make_unique<QMimeData>();
    files->setData("x-special/gnome-copied-files",
                   QByteArray("copy\nfile://") + QByteArray::fromStdString(wide.string()) +
                       "\nfile://" + QUrl::toPercentEncoding(QString::fromStdString(tall), "/"));
    Clipboard(std::move(files));
    Key(Qt::Key_V);
    EXPECT_EQ(Held(), QSize(600, 900));
    EXPECT_TRUE(Form().WaitsForTarget());

    ASSERT_TRUE(DropOnTarget(4, {wide}));
    auto list = std::make_unique<QMimeData>();
    list->setUrls({QUrl::fromLocalFile(QString::fromStdString(tall))});
    Clipboard(std::move(list));
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(ReadWithQt(Dated() / "50600-2.JPG").image.size(), QSize(400, 600));
    EXPECT_EQ(TargetColours(), ColoursMarking(4));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(OpenPasteTest, APastedScreenshotIsAPictureWithoutAFile) {
    Form().Form_Load();
    QImage shot(1024, 768, QImage::Format_RGB32);
    shot.fill(kInside);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && shot.save(&buffer, "PNG"));
    const auto screenshot = [&png] {
        auto data = std::make_unique<QMimeData>();
        data->setData("image/png", png);
        return data;
    };

    // Nothing marked: held, and the first press writes it there under an auto-name.
    Clipboard(screenshot());
    Key(Qt::Key_V);
    EXPECT_EQ(Held(), QSize(1024, 768));
    EXPECT_TRUE(Form().WaitsForTarget());
    EXPECT_EQ(Form().status_line().Text(), "Выберите размер: нажмите на рамку с нужным размером.");
    Press(Form().PicRaz[5],
          QPoint(Form().PicRaz[5].widget().width() - 4, Form().PicRaz[5].widget().height() - 4));
    Form().WaitUntilIdle();
    EXPECT_EQ(ReadWithQt(Dated() / "50600.JPG").image.size(), QSize(600, 450));
    EXPECT_EQ(TargetColours(), ColoursMarking(5));

    // With a target marked: converted there at once.
    ChooseFormat(3);
    Clipboard(screenshot());
    Key(Qt::Key_V);
    const QtRead pasted = ReadWithQt(Dated() / "50600.PNG");
    EXPECT_EQ(pasted.image.size(), QSize(600, 450));
    EXPECT_EQ(pasted.image.pixelColor(300, 225), kInside);
    EXPECT_TRUE(Boxes().empty());

    // Data that is no picture is refused with the decoder's reason; nothing changes.
    auto broken = std::make_unique<QMimeData>();
    broken->setData("image/png", png.left(100));
    Clipboard(std::move(broken));
    Key(Qt::Key_V);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(
        Boxes()[0].text.starts_with("Не удалось открыть рисунок «рисунок из буфера обмена»: "))
        << Boxes()[0].text;
    EXPECT_EQ(ListFiles(Dated()).size(), 2u);

    QApplication::clipboard()->setText("just words");
    Key(Qt::Key_V);
    EXPECT_EQ(Form().status_line().Text(),
              "Вставить нечего: в буфере обмена нет ни файлов, ни рисунка");
}

}  // namespace
}  // namespace flow_test
