/*
 * Drives the main form with synthetic key, focus and drag events and checks the outcome in what it
 * shows, records or writes to disk. Each test loads the form through the fixture, moves the focus
 * or sends an event, and then reads message box captions, the chosen file extension, saved
 * pictures or grabbed pixels. Work on pictures is queued, so the tests that drop or save one call
 * WaitUntilIdle before they look at its result. The focus tests depend on the window being active
 * and on the form's tab order.
 */
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <filesystem>

#include "tests/window/form_fixture.h"
#include "window/colours.h"

namespace {

class KeyboardTest : public FormTest {
protected:
    // Qt gives a widget the keyboard focus only inside the active window, so without the
    // activation focusWidget() would not follow the setFocus() calls in the tests.
    void SetUp() override {
        Form().Form_Load();
        Form().widget().activateWindow();
        QApplication::setActiveWindow(&Form().widget());
    }
    // Reduces the recorded message boxes to their captions, in call order. Comparing the whole
    // list also catches a box that appears twice or one that was not expected.
    std::vector<std::string> Captions() {
        std::vector<std::string> captions;
        for (const forms::MessageBoxCall& call : boxes_.calls())
            captions.push_back(call.caption);
        return captions;
    }
};

// F10 puts the menu bar into keyboard mode on its first command, Right moves to the second, and
// Return runs it.
TEST_F(KeyboardTest, F10AndAltWithTheUnderlinedLetterRunTheMenuCommands) {
    window::Form1& form = Form();
    QTest::keyClick(&form.widget(), Qt::Key_F10);
    EXPECT_EQ(form.menu_bar().activeAction(), form.help);
    QTest::keyClick(&form.menu_bar(), Qt::Key_Right);
    EXPECT_EQ(form.menu_bar().activeAction(), form.proga);
    QTest::keyClick(&form.menu_bar(), Qt::Key_Return);
    EXPECT_EQ(Captions(), std::vector<std::string>{"О проге"});

    struct Letter {
        char32_t letter;
        const char* caption;
    };
    // The letters are Cyrillic, not the Latin ones that look alike. Qt's key code for such a
    // letter is its upper-case Unicode value, hence the cast. Clearing the record first leaves
    // only this shortcut's box to compare.
    for (const Letter& l : {Letter{U'С', "Справочка"}, Letter{U'О', "О проге"}}) {
        boxes_.clear();
        QTest::sendKeyEvent(QTest::Click, &form.widget(), Qt::Key(l.letter),
                            QString::fromUcs4(&l.letter, 1), Qt::AltModifier);
        EXPECT_EQ(Captions(), std::vector<std::string>{l.caption}) << l.caption;
    }
}

TEST_F(KeyboardTest, TabReachesTheFormatPicturesAndSpaceEnterOrArrowsChoose) {
    window::Form1& form = Form();
    // Target 11 is the last stop before the format pictures, so one Tab must land on the first of
    // them.
    form.PicRaz[11].widget().setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &form.Image2[0].widget());
    QTest::keyClick(&form.Image2[0].widget(), Qt::Key_Space);
    EXPECT_EQ(form.FileExt, ".BMP");
    QTest::keyClick(&form.Image2[0].widget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), &form.Image2[1].widget());
    EXPECT_EQ(form.FileExt, ".GIF");
    QTest::keyClick(&form.Image2[1].widget(), Qt::Key_Left);
    EXPECT_EQ(form.FileExt, ".BMP");
    QTest::keyClick(&form.Image2[0].widget(), Qt::Key_Up);  // round to the last
    EXPECT_EQ(QApplication::focusWidget(), &form.Image2[4].widget());
    EXPECT_EQ(form.FileExt, ".TIF");
    // Moves the focus without an arrow key, so it is Return that has to make the choice. The frame
    // of the new choice turns red and that of the previous one, index 4, goes back to cyan.
    form.Image2[3].widget().setFocus();
    QTest::keyClick(&form.Image2[3].widget(), Qt::Key_Return);
    EXPECT_EQ(form.FileExt, ".PNG");
    EXPECT_EQ(form.Shape9[3].BorderColor(), window::colours::kRed);
    EXPECT_EQ(form.Shape9[4].BorderColor(), window::colours::kCyan);
}

TEST_F(KeyboardTest, EnterInTheNameFieldRunsTheSaveCommand) {
    window::Form1& form = Form();
    // With automatic saving off, the drop below only loads the picture, and the file appears when
    // Enter is pressed in the name field. Target 4 is the 800 × 600 box, which the 4:3 picture
    // fills exactly.
    form.Check1.SetValue(0);
    form.Check1_Click();
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const std::filesystem::path file = folder_ / "picture.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    form.QueueDrop(4, {file.string()});
    form.WaitUntilIdle();
    form.Text1.SetText("имя");
    form.Text1.edit().setFocus();
    QTest::keyClick(&form.Text1.widget(), Qt::Key_Return);
    form.WaitUntilIdle();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder_ / "Pic04.05.2008" / "имя.JPG"));
    EXPECT_EQ(form.status_line().Text(), "Сохранено: Pic04.05.2008/имя.JPG — 800 × 600");
}

TEST_F(KeyboardTest, SpaceAndEnterOnAFocusedTargetActAsAPressOnIt) {
    window::Form1& form = Form();
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const std::filesystem::path file = folder_ / "picture.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    form.QueueDrop(4, {file.string()});
    form.WaitUntilIdle();
    // The drop's own output goes to the dated folder, so it cannot be mistaken for the re-saves,
    // which have the same file name.
    ASSERT_TRUE(std::filesystem::is_regular_file(folder_ / "Pic04.05.2008" / "50600.JPG"));
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int target;
        QSize written;  // empty: nothing is written
    };
    // The source is 4:3, so each written size is too: target 5 gives 600 × 450 and target 11 gives
    // 80 × 60. The last two rows have a default QSize, which counts as empty: Space with Ctrl and
    // an ordinary letter must not act as a press.
    const std::vector<Key> keys = {
        {Qt::Key_Space, Qt::NoModifier, 5, {600, 450}},
        {Qt::Key_Return, Qt::NoModifier, 7, {320, 240}},
        {Qt::Key_Enter, Qt::KeypadModifier, 11, {80, 60}},
        {Qt::Key_Space, Qt::ControlModifier, 9, {}},
        {Qt::Key_A, Qt::NoModifier, 9, {}},
    };
    // A re-save goes to the current folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    const std::filesystem::path resaved = folder_ / "50600.JPG";
    for (const Key& k : keys) {
        // Every row would write the same file, so one left from the previous row would hide a key
        // that did nothing, or fail a row that expects no file.
        std::filesystem::remove(resaved);
        form.PicRaz[std::size_t(k.target)].widget().setFocus();
        ASSERT_EQ(QApplication::focusWidget(), &form.PicRaz[std::size_t(k.target)].widget());
        QTest::keyClick(&form.PicRaz[std::size_t(k.target)].widget(), k.key, k.modifiers);
        form.WaitUntilIdle();
        if (k.written.isEmpty()) {
            EXPECT_FALSE(std::filesystem::exists(resaved)) << k.target;
            continue;
        }
        EXPECT_EQ(QImage(QString::fromStdString(resaved.string())).size(), k.written) << k.target;
    }
    // The current folder belongs to the whole process; later tests would otherwise resolve
    // relative paths against this test's folder.
    std::filesystem::current_path(before);
    EXPECT_TRUE(boxes_.calls().empty());
}

TEST_F(KeyboardTest, AtRestNothingIsDrawnOverTheLayoutAndTabShowsTheFocus) {
    window::Form1& form = Form();
    form.Show();
    QApplication::processEvents();
    // The first control of the tab order that takes keys has the focus, and shows nothing.
    ASSERT_EQ(QApplication::focusWidget(), &form.Check1.box());
    // In RGB32 each pixel reads back with full alpha, as qRgb() builds it, so the two can be
    // compared directly.
    const QImage preview =
        form.picMove.widget().grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb navy = qRgb(gdi::RedOf(window::colours::kNavy), gdi::GreenOf(window::colours::kNavy),
                           gdi::BlueOf(window::colours::kNavy));
    // Collected into one flag, so a wrong background gives a single failure instead of one for
    // each pixel.
    bool all_navy = true;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
            all_navy = all_navy && preview.pixel(x, y) == navy;
    EXPECT_TRUE(all_navy);
    // A control that has the focus without a key pressed draws no frame either.
    for (QWidget* control :
         std::initializer_list<QWidget*>{&form.PicRaz[4].widget(), &form.Image2[1].widget()}) {
        const QImage before = control->grab().toImage();
        control->setFocus();
        ASSERT_TRUE(control->hasFocus());
        EXPECT_EQ(control->grab().toImage(), before);
    }
    // Once Tab is pressed, the control it reaches shows the focus, and loses the frame when
    // the focus moves on.
    form.Check1.box().setFocus();
    for (QWidget* control :
         std::initializer_list<QWidget*>{&form.PicRaz[3].widget(), &form.Image2[1].widget()}) {
        const QImage before = control->grab().toImage();
        // Tab must start from the stop just before the control. For target 3 that is the check
        // box, as the hidden save panel is skipped; for the second format picture it is the first
        // one.
        if (control == &form.Image2[1].widget())
            form.Image2[0].widget().setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), control);
        EXPECT_NE(control->grab().toImage(), before);
        form.PicRaz[11].widget().setFocus();
        EXPECT_EQ(control->grab().toImage(), before);
    }
}

TEST_F(KeyboardTest, ATargetUnderADragOfFilesIsHighlightedAndOtherDragsAreRefused) {
    window::Form1& form = Form();
    QMimeData files, text;
    test_support::UriList("file:///home/me/a.jpg\r\n", files);
    text.setText(QStringLiteral("just text"));
    // Returns whether the widget took the drag. Qt creates the event as not accepted, so true
    // means that a handler accepted it.
    auto enter = [](QWidget& w, const QMimeData& data) {
        QDragEnterEvent event(QPoint(3, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &event);
        return event.isAccepted();
    };
    auto leave = [](QWidget& w) {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(&w, &event);
    };
    for (int i : {0, 4, 11}) {
        forms::PictureBox& box = form.PicRaz[std::size_t(i)];
        // The refused drag comes first, while the box is still plain, so a highlight here could
        // only come from the text.
        EXPECT_FALSE(enter(box, text)) << i;
        EXPECT_FALSE(box.DraggedOver()) << i;
        EXPECT_TRUE(enter(box, files)) << i;
        EXPECT_TRUE(box.DraggedOver()) << i;
        leave(box);
        EXPECT_FALSE(box.DraggedOver()) << i;
        // Over the caption, the box it names is highlighted.
        EXPECT_TRUE(enter(form.Label4[std::size_t(i)], files)) << i;
        EXPECT_TRUE(box.DraggedOver()) << i;
        leave(form.Label4[std::size_t(i)]);
        EXPECT_FALSE(box.DraggedOver()) << i;
        EXPECT_EQ(box.BackColor(), window::colours::kLightGreen) << i;
    }
    // The highlight is a colour of its own, and it is what the box shows.
    EXPECT_NE(window::colours::kDragOver, window::colours::kLightGreen);
    EXPECT_NE(window::colours::kDragOver, window::colours::kLightRed);
    forms::PictureBox& box = form.PicRaz[4];
    enter(box, files);
    const QImage shown = box.widget().grab().toImage();
    // Samples the painted box near its right edge. The colour is written out, so this checks the
    // pixels themselves and not just the DraggedOver() flag.
    EXPECT_EQ(shown.pixelColor(box.widget().width() - 5, box.widget().height() / 2),
              QColor(255, 240, 120));
    leave(box);
}

}  // namespace
