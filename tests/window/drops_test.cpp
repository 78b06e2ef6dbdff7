#include <gtest/gtest.h>

#include <QMimeData>
#include <QTest>

#include "tests/window/form_fixture.h"

namespace {

struct Event {
    std::string handler;
    int index;
    forms::DropNames names;
    friend bool operator==(const Event&, const Event&) = default;
};

// Records the flow's events, so the wiring can be seen before the flow is written.
class WatchedForm : public window::Form1 {
public:
    using window::Form1::Form1;
    void PicRaz_OLEDragDrop(std::int16_t i, const forms::DropNames& names) override {
        events.push_back({"PicRaz_OLEDragDrop", i, names});
    }
    void Label4_OLEDragDrop(std::int16_t i, const forms::DropNames& names) override {
        events.push_back({"Label4_OLEDragDrop", i, names});
    }
    void PicRaz_MouseDown(std::int16_t i) override {
        events.push_back({"PicRaz_MouseDown", i, {}});
    }
    void Command1_Click() override { events.push_back({"Command1_Click", -1, {}}); }
    std::vector<Event> events;
};

class WindowDropsTest : public FormTest {
protected:
    WindowDropsTest() : form(environment_) {
        test_support::UriList("file:///home/me/a.jpg\r\nfile:///home/me/b.png\r\n", data);
        form.Form_Load();
    }
    const forms::DropNames names = {"/home/me/a.jpg", "/home/me/b.png"};
    QMimeData data;
    WatchedForm form;
};

TEST_F(WindowDropsTest, DropsOnATargetOrItsCaptionReachTheHandlerWithTheIndex) {
    std::vector<Event> expected;
    for (std::int16_t i = 0; i < 12; ++i) {
        const auto at = std::size_t(i);
        forms::PictureBox& box = form.PicRaz[at];
        // A free point of the box: inside its border, above and left of the caption.
        EXPECT_TRUE(test_support::DropAt(box, QPoint(3, 3), data));
        EXPECT_TRUE(test_support::DropAt(form.Label4[at], QPoint(2, 2), data));
        expected.push_back({"PicRaz_OLEDragDrop", i, names});
        expected.push_back({"Label4_OLEDragDrop", i, names});
    }
    form.WaitUntilIdle();
    EXPECT_EQ(form.events, expected);
}

TEST_F(WindowDropsTest, DropsWhereNoHandlerIsAttachedDoNothing) {
    EXPECT_TRUE(test_support::DropAt(form.Label7[0], QPoint(2, 2), data));
    EXPECT_TRUE(test_support::DropAt(form.Label7[1], QPoint(2, 2), data));
    EXPECT_TRUE(test_support::DropAt(form.picMove, QPoint(100, 100), data));
    // The holder lies out of the window's sight; a drop is delivered to it directly.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form.Picture1.widget(), &drop);
    // The size fields take no dropped files: a file manager's drop also offers the path as
    // plain text, which must neither become a size nor reach the target around the field.
    data.setText(QStringLiteral("/home/me/a.jpg"));
    for (forms::TextBox& size : form.Text2) {
        test_support::DropAt(size, QPoint(20, 9), data);
        EXPECT_EQ(size.Text(), "100");
    }
    form.WaitUntilIdle();
    EXPECT_TRUE(form.events.empty());
    EXPECT_EQ(form.SizeIndex, 0);
}

TEST_F(WindowDropsTest, PressesOnATargetButNotOnWhatItHolds) {
    QTest::mousePress(&form.PicRaz[4].widget(), Qt::RightButton, Qt::NoModifier, QPoint(160, 20));
    QTest::mousePress(&form.Label4[4].widget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QTest::mousePress(&form.Label7[0].widget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QTest::mousePress(&form.Text2[1].widget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QTest::mousePress(&form.PicRaz[0].widget(), Qt::MiddleButton, Qt::NoModifier, QPoint(150, 45));
    const std::vector<Event> expected = {{"PicRaz_MouseDown", 4, {}}, {"PicRaz_MouseDown", 0, {}}};
    form.WaitUntilIdle();
    EXPECT_EQ(form.events, expected);
}

TEST_F(WindowDropsTest, TheSaveButtonIsWired) {
    form.Check1.SetValue(0);
    form.Check1_Click();
    QTest::mouseClick(&form.Command1.widget(), Qt::LeftButton);
    ASSERT_EQ(form.events.size(), 1u);
    EXPECT_EQ(form.events[0].handler, "Command1_Click");
}

}  // namespace
