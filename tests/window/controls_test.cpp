/*
 * Drives the main window through simulated mouse clicks and menu triggers, then checks the fields,
 * frame colours, panel visibility and message boxes that result. The fixture runs the form's load
 * handler before each test body, so the tests start from a loaded form. Handlers are mostly
 * reached through the widgets, which puts the signal wiring under test as well. Where a command
 * must leave the form alone, two snapshots of its state are compared as a whole.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "platform/gdiplus/started.h"
#include "tests/window/form_fixture.h"
#include "window/colours.h"

namespace {

class WindowControlsTest : public FormTest {
protected:
    void SetUp() override { Form().Form_Load(); }

    // The defaulted comparison covers every member, so a field added here is checked without
    // further code. file_ext is a view, not a copy: it is good only while the characters behind it
    // live.
    struct Snapshot {
        std::string_view file_ext;
        std::uint8_t size_index;
        int check;
        bool panel_hidden;
        std::string text1, width, height;
        std::vector<gdi::Pixel> frames;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };
    Snapshot State() {
        window::Form1& f = Form();
        Snapshot s{
            f.FileExt,      f.SizeIndex,       f.Check1.Value(),  f.Picture2.widget().isHidden(),
            f.Text1.Text(), f.Text2[0].Text(), f.Text2[1].Text(), {}};
        // Filled in the order of Shape9, so snapshots compare frame by frame.
        for (const forms::Shape& frame : f.Shape9)
            s.frames.push_back(frame.BorderColor());
        return s;
    }
};

TEST_F(WindowControlsTest, ClickingAFormatPictureChoosesItsFormat) {
    window::Form1& form = Form();
    const char* expected[] = {".BMP", ".GIF", ".JPG", ".PNG", ".TIF"};
    for (int round = 0; round < 2; ++round) {  // a second click on the chosen one is the same
        // Neighbouring indices differ, so each click after the first must also clear the previous
        // red frame: after 4 and then 0, only Shape9[0] may be red.
        for (std::size_t i : {4u, 0u, 3u, 1u, 2u}) {
            QTest::mouseClick(&form.Image2[i].widget(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(20, 20));
            EXPECT_EQ(form.FileExt, expected[i]) << i;
            for (std::size_t j = 0; j < 5; ++j)
                EXPECT_EQ(form.Shape9[j].BorderColor(),
                          j == i ? window::colours::kRed : window::colours::kCyan)
                    << i << " " << j;
        }
    }
    EXPECT_EQ(form.SizeIndex, 0);
}

TEST_F(WindowControlsTest, TheSwitchShowsAndHidesTheManualSavePanel) {
    window::Form1& form = Form();
    form.Text1.SetText("50600");
    QTest::mouseClick(&form.Check1.box(), Qt::LeftButton, Qt::NoModifier,
                      form.Check1.box().rect().center());
    EXPECT_EQ(form.Check1.Value(), 0);
    EXPECT_TRUE(form.Picture2.widget().isVisible());
    EXPECT_EQ(form.Text1.Text(), "50600");
    // This click lands on the control outside its box call, at a fixed point, and must toggle it
    // just the same.
    QTest::mouseClick(&form.Check1.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 25));
    EXPECT_EQ(form.Check1.Value(), 1);
    EXPECT_FALSE(form.Picture2.widget().isVisible());
    EXPECT_EQ(form.Text1.Text(), "50600");
}

TEST_F(WindowControlsTest, HelpAndAboutShowTheirTextsExactly) {
    window::Form1& form = Form();
    form.help->trigger();
    form.proga->trigger();
    const std::vector<forms::MessageBoxCall> expected = {
        {"Программа создает при запуске папку,  в той же директории где находится сама.\n"
         "Название у папки примерно такое (Pic04.05.2008), где 04.05.2008 текущая дата,\n"
         "в этой папке и сохраняются все измененные рисунки.\n"
         "Разницы нет, где находится программа, это может быть и флешка.\n",
         forms::MsgIcon::None, "Справочка"},
        {"Автор программы: команда Ужимчика. \nВерсия 1.0\nhttps://example.org/uzhimchik/",
         forms::MsgIcon::None, "О проге"},
    };
    EXPECT_EQ(boxes_.calls(), expected);
    EXPECT_EQ(window::kHomePageAddress, "https://example.org/uzhimchik/");
}

TEST_F(WindowControlsTest, MenuCommandsChangeNoState) {
    window::Form1& form = Form();
    // Values are set before the snapshot so that a command resetting the form would show as a
    // difference.
    form.Image2_Click(3);
    form.Text1.SetText("имя");
    form.Text2[0].SetText("640");
    form.SizeIndex = 5;
    const Snapshot before = State();
    form.help->trigger();
    form.proga->trigger();
    form.Home->trigger();  // the offscreen desktop opens nothing
    EXPECT_EQ(State(), before);
    // One box each from help and proga; Home adds none.
    EXPECT_EQ(boxes_.calls().size(), 2u);
}

TEST_F(WindowControlsTest, StartUpStartsImagingAndClosingStopsIt) {
    window::Form1& form = Form();
    EXPECT_TRUE(gdiplus::Started());
    EXPECT_TRUE(form.widget().close());
    // The form object still exists here, so imaging was stopped by the close, not by destruction.
    EXPECT_FALSE(form.widget().isVisible());
    EXPECT_FALSE(gdiplus::Started());
}

}  // namespace
