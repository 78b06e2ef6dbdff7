/*
 * Checks the form controls one at a time through the Qt widgets behind them: sizes, painted
 * pixels, captions and the callbacks that clicks set off. Each test builds its own controls after
 * the fixture has made the application ready. Clicks are sent as Qt mouse events and the callbacks
 * count or record them, while appearance is judged by grabbing the widget or by measuring its text
 * with the label's own font.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <memory>

#include "platform/forms/check_box.h"
#include "platform/forms/image.h"
#include "platform/forms/label.h"
#include "platform/forms/qt_texts.h"
#include "platform/forms/shape.h"
#include "platform/forms/status_line.h"
#include "platform/forms/text_box.h"
#include "platform/forms/window.h"
#include "tests/forms/test_support.h"

namespace {

class ControlsTest : public testing::Test {
protected:
    // Qt needs its application object before the first widget is constructed, and the test bodies
    // construct theirs after this.
    void SetUp() override { test_support::App(); }
};

TEST_F(ControlsTest, WindowHasAFixedClientAreaBelowItsMenuBar) {
    forms::Window window(613, 449, "Ужимчик");
    int clicks = 0;
    window.AddMenuCommand("Справка", [&clicks] { ++clicks; });
    window.Show();
    EXPECT_EQ(window.client().size(), QSize(613, 449));
    // The client area starts where the menu bar ends, so its 449 rows come in addition to the bar
    // and are not shortened by it.
    EXPECT_EQ(window.client().y(), window.menu_bar().height());
    EXPECT_GT(window.menu_bar().height(), 0);
    // Equal smallest and largest sizes are what keeps the user from resizing the window.
    EXPECT_EQ(window.widget().minimumSize(), window.widget().maximumSize());
    EXPECT_FALSE(window.widget().windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window.widget().windowTitle(), QStringLiteral("Ужимчик"));
    ASSERT_EQ(window.menu_bar().actions().size(), 1);
    // The command has no submenu: it sits on the bar itself and triggering it runs the callback at
    // once.
    EXPECT_EQ(window.menu_bar().actions()[0]->menu(), nullptr);
    window.menu_bar().actions()[0]->trigger();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ALabelThatFitsItsTextTakesOneLine) {
    forms::Label label;
    label.label().setGeometry(6, 4, 20, 16);
    label.SetFont(forms::kCaptionBold);
    label.SetFitsText(true);
    label.SetCaption("1152 х 864");
    EXPECT_EQ(label.label().size(), label.label().sizeHint());
    EXPECT_GT(label.label().width(), 20);
    // The label starts 20 pixels wide, so a caption that wrapped would need two lines or more; a
    // height below two font lines shows that the label grew sideways instead.
    EXPECT_LT(label.label().height(), 2 * QFontMetrics(label.label().font()).height());
    EXPECT_EQ(label.Caption(), "1152 х 864");
}

TEST_F(ControlsTest, ClicksGoThroughAShapeToTheImageBeneath) {
    QWidget top;
    top.resize(100, 100);
    forms::Image image(&top);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::cyan);
    image.SetPicture(picture);
    image.widget().move(10, 10);
    forms::Shape frame(&top);
    // The frame spans 8 to 53 across and 8 to 43 down, so it covers the whole image, which lies at
    // 10 to 49 and 10 to 39.
    frame.widget().setGeometry(8, 8, 46, 36);
    frame.SetBorderWidth(4);
    int clicks = 0;
    image.on_click = [&clicks] { ++clicks; };
    top.show();

    EXPECT_EQ(image.widget().size(), QSize(40, 30));
    // This lookup is the real proof that the frame lets the mouse through, because the clicks
    // below are sent to the image directly.
    EXPECT_EQ(top.childAt(QPoint(20, 20)), &image.widget());
    QTest::mouseClick(&image.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    QTest::mouseClick(&image.widget(), Qt::RightButton, Qt::NoModifier, QPoint(20, 15));
    // Two clicks were sent, but the one with the right button does not count.
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ShapeDrawsItsOutlineOnlyAlongItsInside) {
    QWidget top;
    top.resize(80, 80);
    QPalette colours = top.palette();
    // A known background keeps the pixels that the frame leaves alone from being red by chance.
    colours.setColor(QPalette::Window, Qt::white);
    top.setPalette(colours);
    forms::Shape frame(&top);
    frame.widget().setGeometry(0, 0, 63, 57);
    frame.SetBorderWidth(4);
    frame.SetBorderColor(gdi::Rgb(255, 0, 0));
    const QImage shown = top.grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(255, 0, 0));
    // With a width of 63 and a border of 4 the left side covers columns 0 to 3, column 4 is
    // already inside, column 62 is the last of the frame and column 63 lies outside it.
    EXPECT_EQ(shown.pixelColor(3, 30), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(62, 56), QColor(255, 0, 0));
    EXPECT_NE(shown.pixelColor(4, 30), QColor(255, 0, 0));
    EXPECT_NE(shown.pixelColor(63, 30), QColor(255, 0, 0));
}

TEST_F(ControlsTest, CheckBoxTogglesOnAClickAnywhereAndReportsIt) {
    forms::CheckBox check;
    check.Place(0, 0, 243, 51);
    check.SetCaption("При перетаскивании рисунка называть  и сохранять его автоматически.");
    check.SetValue(1);
    std::vector<int> seen;
    check.on_click = [&] { seen.push_back(check.Value()); };
    check.widget().show();

    // The first click lands on the caption and the second on the box itself. Starting from 1 the
    // handler sees 0 and then 1, so the value has changed before the handler runs.
    QTest::mouseClick(&check.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 25));
    QTest::mouseClick(&check.box(), Qt::LeftButton, Qt::NoModifier, check.box().rect().center());
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    check.SetValue(0);
    EXPECT_EQ(check.Value(), 0);
    EXPECT_EQ(seen.size(), 2u);  // setting the value is not a click
}

// Qt's own dialog and a text field's menu speak Russian with the program, in any locale.
TEST_F(ControlsTest, QtsOwnTextsAreRussian) {
    // Made before the menu and the dialog, whose captions are looked up when they are created.
    const forms::RussianQtTexts texts;
    forms::TextBox box;
    std::unique_ptr<QMenu> menu(box.edit().createStandardContextMenu());
    QStringList captions;
    for (const QAction* action : menu->actions())
        captions << action->text();
    // Only a part is compared, since a menu caption may also carry a mnemonic mark or a shortcut.
    EXPECT_TRUE(captions.join('|').contains(QStringLiteral("Копировать")))
        << captions.join('|').toStdString();
    QFileDialog dialog;
    // A native dialog would bring the texts of the platform instead of Qt's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_TRUE(dialog.labelText(QFileDialog::Accept).contains(QStringLiteral("Открыть")))
        << dialog.labelText(QFileDialog::Accept).toStdString();
    EXPECT_TRUE(dialog.labelText(QFileDialog::Reject).contains(QStringLiteral("Отмена")))
        << dialog.labelText(QFileDialog::Reject).toStdString();
}

TEST_F(ControlsTest, TextBoxKeepsAnyText) {
    forms::TextBox box;
    const std::string long_text(5000, 'x');
    // A letter of two bytes in UTF-8, an empty text and one of 5000 characters must all come back
    // unchanged.
    for (const std::string& text : {std::string("Я"), std::string(""), long_text}) {
        box.SetText(text);
        EXPECT_EQ(box.Text(), text);
    }
}

}  // namespace

namespace {

TEST_F(ControlsTest, AStatusLineTooShortForItsTextShowsItsEndsAndTheWholeOnHover) {
    forms::StatusLine line;
    line.label().resize(300, 20);
    // Forty middle parts make a name far wider than the label's 300 pixels, with a beginning and
    // an end that can be told apart.
    std::string name = "начало";
    for (int i = 0; i < 40; ++i)
        name += "-середина";
    name += "-конец.jpg";
    struct Case {
        std::string text;
        std::string link;
    };
    const Case cases[] = {
        {"Сохранено: a.JPG — 800 × 600", "a.JPG"},
        {"Не удалось открыть рисунок «" + name + "»: Файл не найден", ""},
        {"Сохранено: Pic04.05.2008/" + name + " — 800 × 600", "Pic04.05.2008/" + name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int opened = 0;
        // Counts a click only when it passes on the target given to Show, not the link's text.
        line.on_open = [&](const std::string& target) { opened += target == "/folder"; };
        line.Show(c.text, c.link, "/folder");
        EXPECT_EQ(line.Text(), c.text);
        const QString whole = QString::fromStdString(c.text);
        const QString shown = line.ShownText();
        const QFontMetrics metrics(line.label().font());
        // The indent is taken off on both sides, as the text must fit between them.
        EXPECT_LE(metrics.horizontalAdvance(shown),
                  line.label().contentsRect().width() - 2 * line.label().indent());
        // The size is in bytes: the short text has 40 of them, while the name alone brings the
        // others above 600.
        if (c.text.size() < 60) {
            EXPECT_EQ(shown, whole);
            EXPECT_TRUE(line.label().toolTip().isEmpty());
        } else {
            EXPECT_TRUE(shown.contains(u'…'));
            EXPECT_EQ(shown.left(4), whole.left(4));
            EXPECT_EQ(shown.right(4), whole.right(4));
            EXPECT_EQ(line.label().toolTip(), whole);
        }
        if (!c.link.empty()) {
            // The link stays where it is drawn, and a click on it opens its target.
            const QRect link = line.LinkRect();
            ASSERT_FALSE(link.isEmpty());
            EXPECT_TRUE(line.label().contentsRect().contains(link));
            // Clicks where the line says the link is drawn. In the shortened third case that place
            // differs from where the full text would have put it.
            QTest::mouseClick(&line.widget(), Qt::LeftButton, Qt::NoModifier, link.center());
            EXPECT_EQ(opened, 1);
        }
    }
}

}  // namespace
