#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/fitting.h"
#include "core/tables.h"
#include "tests/support/box_caption.h"
#include "tests/window/form_fixture.h"
#include "window/colours.h"

namespace {

using namespace window::colours;

QColor Colour(gdi::Pixel p) {
    return QColor(gdi::RedOf(p), gdi::GreenOf(p), gdi::BlueOf(p));
}
QColor Background(const QWidget& w) {
    return w.palette().color(QPalette::Window);
}
QColor TextColour(const QWidget& w) {
    return w.palette().color(QPalette::WindowText);
}

using LayoutTest = FormTest;

TEST_F(LayoutTest, ClientAreaIsFixedBelowTheMenuBar) {
    window::Form1& form = Form();
    form.Show();
    EXPECT_EQ(form.client().size(), QSize(613, 449));
    EXPECT_EQ(form.client().y(), form.menu_bar().geometry().bottom() + 1);
    EXPECT_EQ(form.widget().minimumSize(), form.widget().maximumSize());
    EXPECT_EQ(form.widget().windowTitle(), QStringLiteral("Ужимчик"));
    EXPECT_FALSE(form.widget().windowIcon().isNull());
    EXPECT_EQ(Background(form.client()), Colour(kNavy));
    ASSERT_EQ(form.menu_bar().actions().size(), 5);
    // The captions as shown, their access letters aside, and the shortcuts.
    EXPECT_EQ(form.help->iconText(), QStringLiteral("Справка"));
    EXPECT_EQ(form.proga->iconText(), QStringLiteral("О программе"));
    EXPECT_EQ(form.Home->iconText(), QStringLiteral("Домашняя страница программы"));
    EXPECT_EQ(form.Open->iconText(), QStringLiteral("Открыть…"));
    EXPECT_EQ(form.Open->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_O)});
    EXPECT_EQ(form.Copy->iconText(), QStringLiteral("Копировать"));
    EXPECT_EQ(form.Copy->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_C)});
    EXPECT_EQ(form.Paste->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_V),
                                   QKeySequence(Qt::SHIFT | Qt::Key_Insert)}));
    for (QAction* item : form.menu_bar().actions()) {
        EXPECT_EQ(item->menu(), nullptr);
        // Every command in sight, none in an overflow menu.
        EXPECT_LE(form.menu_bar().actionGeometry(item).right(), form.menu_bar().width())
            << item->iconText().toStdString();
        EXPECT_FALSE(form.menu_bar().actionGeometry(item).isEmpty());
    }
}

// A control's place in the client area of its parent: inside a picture box's border.
QRect InClientArea(const QWidget& control) {
    QRect place = control.geometry();
    if (const auto* box = dynamic_cast<const forms::PictureBox*>(control.parentWidget()))
        place.translate(-box->ClientOrigin());
    return place;
}

// The part of `parent` that its children may use: inside a picture box's border.
QRect ClientRect(const QWidget& parent) {
    if (const auto* box = dynamic_cast<const forms::PictureBox*>(&parent))
        return {QPoint(0, 0), parent.size() - QSize(2, 2) * box->ClientOrigin().x()};
    return parent.rect();
}

using Named = std::vector<std::pair<const char*, const QWidget*>>;

// None of `controls` overlaps another.
void ExpectApart(const Named& controls) {
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i].second->geometry().intersects(controls[j].second->geometry()))
                << controls[i].first << " overlaps " << controls[j].first;
}

// Each of `controls` lies inside its parent's client area and overlaps none of the others.
void ExpectInsideAndApart(const Named& controls) {
    for (const auto& [name, control] : controls)
        EXPECT_TRUE(ClientRect(*control->parentWidget()).contains(InClientArea(*control)))
            << name << " sticks out of its parent";
    ExpectApart(controls);
}

// Every word of a label's text is shown: laid out at the label's font, alignment and
// wrapping, the text lies within the part of the label that its parent does not cut off.
void ExpectTextShown(const forms::Label& label, const char* name) {
    QString text = label.label().text();
    while (text.endsWith('\n'))
        text.chop(1);
    const int flags =
        int(label.label().alignment()) | (label.label().wordWrap() ? Qt::TextWordWrap : 0);
    const QRect place = InClientArea(label);
    const QRect laid_out = QFontMetrics(label.label().font())
                               .boundingRect(QRect(QPoint(0, 0), place.size()), flags, text)
                               .translated(place.topLeft());
    // The layout's box ends with the last glyph's side bearing and the last line's
    // descent, a pixel or two that hold no ink; a cut word costs far more.
    constexpr int kInkless = 2;
    const QRect shown = place.intersected(ClientRect(*label.label().parentWidget()))
                            .adjusted(-kInkless, -kInkless, kInkless, kInkless);
    EXPECT_TRUE(shown.contains(laid_out))
        << name << ": the text takes " << laid_out.width() << " × " << laid_out.height() << " at ("
        << laid_out.x() << ", " << laid_out.y() << "), " << shown.width() << " × " << shown.height()
        << " at (" << shown.x() << ", " << shown.y() << ") are shown";
}

// Top to bottom, PicRaz(11) to PicRaz(0): bars one below the other, each wider than the
// one above, all inside the yellow outline with the instructions.
TEST_F(LayoutTest, TheDropTargetsFormAStaircaseInsideTheOutline) {
    window::Form1& form = Form();
    for (std::size_t i = core::kTargetCount - 1; i > 0; --i) {
        SCOPED_TRACE(i);
        const QRect upper = form.PicRaz[i].widget().geometry();
        const QRect lower = form.PicRaz[i - 1].widget().geometry();
        EXPECT_EQ(lower.left(), upper.left());
        EXPECT_GT(lower.top(), upper.bottom());
        EXPECT_GT(lower.width(), upper.width());
    }
    for (const forms::PictureBox& box : form.PicRaz)
        EXPECT_TRUE(form.Shape1.widget().geometry().contains(box.widget().geometry()));
    for (const forms::Label& instruction : form.Label1) {
        EXPECT_TRUE(form.Shape1.widget().geometry().contains(instruction.label().geometry()));
        ExpectTextShown(instruction, "Label1");
    }
}

// What a drop on PicRaz(i) writes is the box its caption names (the drop tests see that a
// drop on PicRaz(i) converts for target i).
TEST_F(LayoutTest, EachCaptionSitsInItsBoxAndNamesTheBoxItWrites) {
    window::Form1& form = Form();
    for (std::size_t i = 0; i < core::kTargetCount; ++i) {
        SCOPED_TRACE(i);
        const forms::Label& caption = form.Label4[i];
        ASSERT_EQ(caption.label().parentWidget(), &form.PicRaz[i].widget());
        ExpectTextShown(caption, "Label4");
        const core::DropTarget& target = core::DropTargets[i];
        const std::optional<core::Box> named = test_support::BoxNamedBy(caption.Caption());
        if (target.kind == core::TargetKind::FixedBox) {
            ASSERT_TRUE(named.has_value()) << caption.Caption();
            EXPECT_EQ(*named, target.box);
        } else {
            EXPECT_FALSE(named.has_value()) << caption.Caption();
        }
    }
    EXPECT_EQ(form.Label4[1].Caption(), "Размеры не менять, только преобразовать формат рисунка.");
    // The custom box: its caption centred above the two sides' boxes and their names.
    const QRect custom = ClientRect(form.PicRaz[0]);
    const QRect title = InClientArea(form.Label4[0]);
    EXPECT_LE(std::abs(title.left() - (custom.right() - title.right())), 1);
    ExpectInsideAndApart({{"Label4(0)", &form.Label4[0].widget()},
                          {"Label7(0)", &form.Label7[0].widget()},
                          {"Text2(0)", &form.Text2[0].widget()},
                          {"Label7(1)", &form.Label7[1].widget()},
                          {"Text2(1)", &form.Text2[1].widget()}});
    EXPECT_LT(form.Label7[0].label().geometry().right(), form.Text2[0].edit().geometry().left());
    EXPECT_LT(form.Text2[0].edit().geometry().right(), form.Label7[1].label().geometry().left());
    EXPECT_LT(form.Label7[1].label().geometry().right(), form.Text2[1].edit().geometry().left());
}

// The custom box's fields show the largest size whole: a field too narrow for its text
// scrolls it to the cursor, and then looks otherwise with the cursor at the end (where
// typing leaves it) than at the start.
TEST_F(LayoutTest, TheSizeFieldsShowTheLargestSizeWhole) {
    window::Form1& form = Form();
    for (forms::TextBox& field : form.Text2) {
        field.SetText("16384");
        QLineEdit& edit = field.edit();
        edit.setCursorPosition(0);
        const QImage at_start = edit.grab().toImage();
        edit.setCursorPosition(int(edit.text().size()));
        EXPECT_EQ(edit.grab().toImage(), at_start) << "the field scrolls its text";
    }
}

// Whatever is shown lies inside the window and apart from the rest; the panels' controls
// inside their panels; each format picture inside its frame.
TEST_F(LayoutTest, NoControlHidesAnotherOrLeavesTheWindow) {
    window::Form1& form = Form();
    const Named window = {
        {"Shape1", &form.Shape1.widget()},     {"picMove", &form.picMove.widget()},
        {"Picture2", &form.Picture2.widget()}, {"Check1", &form.Check1.widget()},
        {"Frame1", &form.Frame1.widget()},
    };
    ExpectInsideAndApart(window);
    ExpectInsideAndApart({{"Label2", &form.Label2.widget()},
                          {"Command1", &form.Command1.widget()},
                          {"Text1", &form.Text1.widget()}});
    ExpectTextShown(form.Label2, "Label2");
    Named frames;
    for (std::size_t i = 0; i < core::kFormatCount; ++i) {
        SCOPED_TRACE(i);
        frames.push_back({"Shape9", &form.Shape9[i].widget()});
        // The frame lies over the edges of its own picture and of no other.
        const QRect picture = form.Image2[i].widget().geometry();
        EXPECT_TRUE(form.Shape9[i].widget().geometry().contains(picture.center()));
        for (std::size_t j = 0; j < core::kFormatCount; ++j)
            EXPECT_EQ(form.Shape9[j].widget().geometry().intersects(picture), i == j) << j;
    }
    ExpectInsideAndApart(frames);
    frames.push_back({"Label8", &form.Label8.widget()});
    ExpectApart(frames);
    ExpectTextShown(form.Label8, "Label8");

    // The preview is as large as the previews that are drawn into it.
    EXPECT_EQ(form.picMove.widget().size(),
              QSize(core::kPreviewAreaWidth, core::kPreviewAreaHeight));
    // The two work surfaces lie wholly below the client area, out of sight.
    for (const forms::PictureBox* surface : {&form.Picture1, &form.picBack})
        EXPECT_GE(surface->widget().y(), form.client().height());
}

TEST_F(LayoutTest, ControlsHaveTheirColoursTextsAndStartingValues) {
    window::Form1& form = Form();
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(form.PicRaz[i].BackColor(), kLightGreen) << i;
        EXPECT_TRUE(form.PicRaz[i].HasBorder()) << i;
    }
    for (const forms::Label& label : form.Label1)
        EXPECT_EQ(TextColour(label), Colour(kWhite));
    EXPECT_EQ(form.Label1[1].Caption(),
              "Отпустите и дело  сделано, при поставленной по умолчанию галочке \n\"При "
              "перетаскивании рисунка называть  и сохранять его   автоматически \"!!!");
    EXPECT_EQ(form.Shape1.BorderColor(), kYellow);
    EXPECT_EQ(form.Shape1.BorderWidth(), 3);
    for (const forms::Shape& frame : form.Shape9) {
        EXPECT_EQ(frame.BorderColor(), kRed);  // stored red; start-up recolours them
        EXPECT_EQ(frame.BorderWidth(), 4);
    }
    EXPECT_EQ(form.picMove.BackColor(), kNavy);
    EXPECT_FALSE(form.picMove.HasBorder());
    EXPECT_EQ(form.Picture2.BackColor(), kLightRed);
    EXPECT_EQ(TextColour(form.Label2), Colour(kWhite));
    EXPECT_EQ(form.Label2.Caption(), "Сохранить под именем.");
    EXPECT_EQ(form.Command1.button().text(), QStringLiteral("Сохранить-->"));
    EXPECT_EQ(form.Text1.Text(), "Я");
    EXPECT_EQ(form.Text2[0].Text(), "100");
    EXPECT_EQ(form.Text2[1].Text(), "100");
    EXPECT_EQ(form.Check1.BackColor(), kLightGreen);
    EXPECT_EQ(form.Check1.Caption(),
              "При перетаскивании рисунка называть  и сохранять его автоматически.");
    EXPECT_EQ(Background(form.Frame1), Colour(kCyan));
    EXPECT_EQ(form.Label8.Caption(),
              "Выберите формат рисунка для конвертирования. \nРекомендованный формат  . JPG\n");

    EXPECT_TRUE(form.Picture2.widget().isHidden());
    EXPECT_EQ(form.Check1.Value(), 1);

    // The hidden work surfaces: out of sight, yet drawn into.
    for (const forms::PictureBox* surface : {&form.Picture1, &form.picBack}) {
        EXPECT_FALSE(surface->widget().isHidden());
        EXPECT_NE(surface->Image(), nullptr);
    }
    EXPECT_EQ(form.Picture1.BackColor(), kLightCyan);
    EXPECT_TRUE(form.Picture1.HasBorder());
    EXPECT_EQ(form.picBack.BackColor(), kBlue);
    EXPECT_FALSE(form.picBack.HasBorder());
    gdi::ConstBitmapView canvas;
    ASSERT_TRUE(gdi::LookupBitmap(form.picBack.Image(), &canvas));
    EXPECT_EQ(canvas.width, 82);
    EXPECT_EQ(canvas.height, 30);
    ASSERT_TRUE(gdi::LookupBitmap(form.Picture1.Image(), &canvas));
    EXPECT_EQ(canvas.width, 93);
    EXPECT_EQ(canvas.height, 26);
    EXPECT_EQ(form.Picture1.Picture(), nullptr);

    EXPECT_EQ(form.Text2[0].edit().font().pixelSize(), 11);
    EXPECT_TRUE(form.Text2[0].edit().font().bold());
    EXPECT_EQ(form.Label4[3].label().font().pixelSize(), 13);
    EXPECT_TRUE(form.Label4[3].label().font().bold());
    EXPECT_FALSE(form.Label1[0].label().font().bold());
}

TEST_F(LayoutTest, FramesLieOverTheirImagesAndTheHintOnTop) {
    window::Form1& form = Form();
    const QObjectList& strip = form.Frame1.widget().children();
    const auto place = [&strip](const QObject* o) { return strip.indexOf(o); };
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_GT(place(&form.Shape9[i].widget()), place(&form.Image2[i].widget())) << i;
    EXPECT_GT(place(&form.Label8.widget()), place(&form.Shape9[4].widget()));
    // Labels and the outline lie beneath the drop targets.
    const QObjectList& window = form.client().children();
    EXPECT_LT(window.indexOf(&form.Shape1.widget()), window.indexOf(&form.Label1[0].widget()));
    EXPECT_LT(window.indexOf(&form.Label1[2].widget()), window.indexOf(&form.PicRaz[4].widget()));
}

TEST_F(LayoutTest, TabGoesThroughTheControlsThatTakeKeysInTheirOrder) {
    window::Form1& form = Form();
    form.Check1.SetValue(0);
    form.Check1_Click();  // the panel shows, so its controls take part
    form.Show();
    // The preview, the panel around the save button and the work surfaces out of sight take
    // no keys and are no stops; the format pictures follow the targets.
    const std::vector<const QWidget*> expected = {
        &form.Check1.box(),       &form.Command1.widget(),   &form.Text1.widget(),
        &form.PicRaz[3].widget(), &form.PicRaz[4].widget(),  &form.PicRaz[5].widget(),
        &form.PicRaz[6].widget(), &form.PicRaz[7].widget(),  &form.PicRaz[8].widget(),
        &form.PicRaz[9].widget(), &form.PicRaz[10].widget(), &form.PicRaz[2].widget(),
        &form.PicRaz[1].widget(), &form.PicRaz[0].widget(),  &form.Text2[0].widget(),
        &form.Text2[1].widget(),  &form.PicRaz[11].widget(), &form.Image2[0].widget(),
        &form.Image2[1].widget(), &form.Image2[2].widget(),  &form.Image2[3].widget(),
        &form.Image2[4].widget(),
    };
    std::vector<const QWidget*> chain;
    const QWidget* w = &form.Check1.box();
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != &form.Check1.box() && chain.size() < 40);
    EXPECT_EQ(chain, expected);
    for (const QWidget* surface : {&form.picMove.widget(), &form.Picture2.widget(),
                                   &form.Picture1.widget(), &form.picBack.widget()})
        EXPECT_EQ(surface->focusPolicy(), Qt::NoFocus);
}

}  // namespace
