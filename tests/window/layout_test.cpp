#include <gtest/gtest.h>

#include <QPalette>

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
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Ужимчик"));
    EXPECT_FALSE(form.windowIcon().isNull());
    EXPECT_EQ(Background(form.client()), Colour(kNavy));
    ASSERT_EQ(form.menu_bar().actions().size(), 3);
    // The captions as shown, their access letters aside.
    EXPECT_EQ(form.help->iconText(), QStringLiteral("Справка"));
    EXPECT_EQ(form.proga->iconText(), QStringLiteral("О программе"));
    EXPECT_EQ(form.Home->iconText(), QStringLiteral("Домашняя страница программы"));
    for (QAction* item : form.menu_bar().actions())
        EXPECT_EQ(item->menu(), nullptr);
}

TEST_F(LayoutTest, ControlsSitAtTheirPlaces) {
    window::Form1& form = Form();
    struct Place {
        const char* name;
        const QWidget* control;
        QRect geometry;
    };
    const Place places[] = {
        {"PicRaz(11)", &form.PicRaz[11], {12, 10, 57, 24}},
        {"PicRaz(10)", &form.PicRaz[10], {12, 36, 69, 24}},
        {"PicRaz(9)", &form.PicRaz[9], {12, 62, 83, 24}},
        {"PicRaz(8)", &form.PicRaz[8], {12, 88, 99, 24}},
        {"PicRaz(7)", &form.PicRaz[7], {12, 114, 116, 24}},
        {"PicRaz(6)", &form.PicRaz[6], {12, 140, 133, 24}},
        {"PicRaz(5)", &form.PicRaz[5], {12, 166, 152, 24}},
        {"PicRaz(4)", &form.PicRaz[4], {12, 192, 169, 24}},
        {"PicRaz(3)", &form.PicRaz[3], {12, 218, 195, 24}},
        {"PicRaz(2)", &form.PicRaz[2], {12, 244, 222, 24}},
        {"PicRaz(1)", &form.PicRaz[1], {12, 270, 262, 38}},
        {"PicRaz(0)", &form.PicRaz[0], {12, 310, 304, 48}},
        {"Label4(1)", &form.Label4[1], {6, 2, 246, 32}},
        {"Text2(0)", &form.Text2[0], {82, 24, 40, 19}},
        {"Text2(1)", &form.Text2[1], {244, 24, 40, 19}},
        {"Label1(0)", &form.Label1[0], {124, 12, 195, 41}},
        {"Label1(1)", &form.Label1[1], {150, 44, 183, 113}},
        {"Label1(2)", &form.Label1[2], {176, 156, 161, 55}},
        {"Shape1", &form.Shape1, {6, 8, 333, 359}},
        {"picMove", &form.picMove, {360, 12, 240, 180}},
        {"Picture2", &form.Picture2, {356, 252, 243, 57}},
        {"Command1", &form.Command1, {2, 28, 107, 23}},
        {"Text1", &form.Text1, {114, 28, 120, 22}},
        {"Check1", &form.Check1, {356, 316, 243, 51}},
        {"Frame1", &form.Frame1, {6, 376, 595, 65}},
        {"Image2(0)", &form.Image2[0], {4, 6, 57, 53}},
        {"Image2(1)", &form.Image2[1], {72, 6, 55, 52}},
        {"Image2(2)", &form.Image2[2], {134, 6, 56, 53}},
        {"Image2(3)", &form.Image2[3], {204, 4, 53, 55}},
        {"Image2(4)", &form.Image2[4], {268, 4, 54, 54}},
        {"Shape9(0)", &form.Shape9[0], {4, 4, 63, 57}},
        {"Shape9(2)", &form.Shape9[2], {136, 4, 63, 57}},
        {"Shape9(4)", &form.Shape9[4], {268, 4, 63, 57}},
        {"Label8", &form.Label8, {338, 10, 259, 47}},
        {"Picture1", &form.Picture1, {34, 512, 97, 30}},
        {"picBack", &form.picBack, {170, 512, 82, 30}},
    };
    // Inside a picture box with a border, places are measured from inside the border.
    auto in_client_area = [](const QWidget* control) {
        QRect place = control->geometry();
        if (const auto* box = dynamic_cast<const forms::PictureBox*>(control->parentWidget()))
            place.translate(-box->ClientOrigin());
        return place;
    };
    EXPECT_EQ(form.PicRaz[4].ClientOrigin(), QPoint(2, 2));
    EXPECT_EQ(form.Picture2.ClientOrigin(), QPoint(2, 2));
    for (const Place& p : places)
        EXPECT_EQ(in_client_area(p.control), p.geometry) << p.name;

    // Labels that fit their text keep their corner; their size follows the face.
    struct Corner {
        const char* name;
        const QWidget* control;
        QPoint at;
    };
    const Corner corners[] = {
        {"Label4(11)", &form.Label4[11], {6, 4}}, {"Label4(2)", &form.Label4[2], {6, 4}},
        {"Label7(0)", &form.Label7[0], {12, 24}}, {"Label7(1)", &form.Label7[1], {176, 24}},
        {"Label2", &form.Label2, {36, 4}},
    };
    for (const Corner& c : corners)
        EXPECT_EQ(in_client_area(c.control).topLeft(), c.at) << c.name;
    EXPECT_EQ(in_client_area(&form.Label4[0]).y(), 2);
    EXPECT_EQ(in_client_area(&form.Label4[0]).x(), (300 - form.Label4[0].width()) / 2);
}

TEST_F(LayoutTest, ControlsHaveTheirColoursTextsAndStartingValues) {
    window::Form1& form = Form();
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(form.PicRaz[i].BackColor(), kLightGreen) << i;
        EXPECT_TRUE(form.PicRaz[i].HasBorder()) << i;
        EXPECT_EQ(form.Label4[i].parentWidget(), &form.PicRaz[i]) << i;
        EXPECT_EQ(form.Label4[i].Caption(), core::DropTargets[i].caption) << i;
    }
    EXPECT_EQ(form.Label4[4].Caption(), "800 х 600");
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
    EXPECT_EQ(form.Command1.text(), QStringLiteral("Сохранить-->"));
    EXPECT_EQ(form.Text1.Text(), "Я");
    EXPECT_EQ(form.Text2[0].Text(), "100");
    EXPECT_EQ(form.Text2[1].Text(), "100");
    EXPECT_EQ(form.Check1.BackColor(), kLightGreen);
    EXPECT_EQ(form.Check1.Caption(),
              "При перетаскивании рисунка называть  и сохранять его автоматически.");
    EXPECT_EQ(Background(form.Frame1), Colour(kCyan));
    EXPECT_EQ(form.Label8.Caption(),
              "Выберите формат рисунка для конвертирования. \nРекомендованный формат  . JPG\n");

    EXPECT_TRUE(form.Picture2.isHidden());
    EXPECT_EQ(form.Check1.Value(), 1);

    // The hidden work surfaces: below the client area, yet drawn into.
    for (const forms::PictureBox* surface : {&form.Picture1, &form.picBack}) {
        EXPECT_GE(surface->y(), 449);
        EXPECT_FALSE(surface->isHidden());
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

    EXPECT_EQ(form.Text2[0].font().pixelSize(), 11);
    EXPECT_TRUE(form.Text2[0].font().bold());
    EXPECT_EQ(form.Label4[3].font().pixelSize(), 13);
    EXPECT_TRUE(form.Label4[3].font().bold());
    EXPECT_FALSE(form.Label1[0].font().bold());
}

TEST_F(LayoutTest, FramesLieOverTheirImagesAndTheHintOnTop) {
    window::Form1& form = Form();
    const QObjectList& strip = form.Frame1.children();
    const auto place = [&strip](const QObject* o) { return strip.indexOf(o); };
    for (int i = 0; i < 5; ++i)
        EXPECT_GT(place(&form.Shape9[i]), place(&form.Image2[i])) << i;
    EXPECT_GT(place(&form.Label8), place(&form.Shape9[4]));
    // Labels and the outline lie beneath the drop targets.
    const QObjectList& window = form.client().children();
    EXPECT_LT(window.indexOf(&form.Shape1), window.indexOf(&form.Label1[0]));
    EXPECT_LT(window.indexOf(&form.Label1[2]), window.indexOf(&form.PicRaz[4]));
}

TEST_F(LayoutTest, TabGoesThroughTheControlsInTheirOrder) {
    window::Form1& form = Form();
    form.Check1.SetValue(0);
    form.Check1_Click();  // the panel shows, so its controls take part
    form.Show();
    // The work surfaces out of sight are no stops; the format pictures follow the targets.
    const std::vector<const QWidget*> expected = {
        &form.picMove,   &form.Check1.box(), &form.Picture2,   &form.Command1,   &form.Text1,
        &form.PicRaz[3], &form.PicRaz[4],    &form.PicRaz[5],  &form.PicRaz[6],  &form.PicRaz[7],
        &form.PicRaz[8], &form.PicRaz[9],    &form.PicRaz[10], &form.PicRaz[2],  &form.PicRaz[1],
        &form.PicRaz[0], &form.Text2[0],     &form.Text2[1],   &form.PicRaz[11], &form.Image2[0],
        &form.Image2[1], &form.Image2[2],    &form.Image2[3],  &form.Image2[4],
    };
    std::vector<const QWidget*> chain;
    const QWidget* w = &form.picMove;
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != &form.picMove && chain.size() < 40);
    EXPECT_EQ(chain, expected);
    EXPECT_EQ(form.Picture1.focusPolicy() & Qt::TabFocus, 0);
    EXPECT_EQ(form.picBack.focusPolicy() & Qt::TabFocus, 0);
}

}  // namespace
