/*
 * Checks the picture box through its two sources of pixels: its own persistent bitmap and a
 * picture that belongs to the caller. The fixture makes a bordered box of 97 x 30 that keeps its
 * drawing. Most tests draw or resize through the box and its context, then read the bitmap behind
 * the handle or grab the widget to compare pixels. The mouse tests make their own boxes and count
 * the calls of the handlers.
 */
#include "platform/forms/picture_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <limits>
#include <string>

#include "platform/forms/label.h"
#include "tests/forms/test_support.h"

namespace {

constexpr gdi::Pixel kCyan = gdi::Rgb(128, 255, 255);
constexpr gdi::Pixel kRed = gdi::Rgb(255, 0, 0);

class PictureBoxTest : public testing::Test {
protected:
    void SetUp() override {
        holder.SetBorder(true);
        holder.SetBackColor(kCyan);
        ASSERT_TRUE(holder.Place(34, 512, 97, 30));
        ASSERT_TRUE(holder.SetAutoRedraw(true));
    }

    // The view only points at the bitmap's pixels, so it has to be taken again after a call that
    // may replace the bitmap. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    static gdi::ConstBitmapView Pixels(gdi::HBITMAP handle) {
        gdi::ConstBitmapView view;
        EXPECT_TRUE(gdi::LookupBitmap(handle, &view));
        return view;
    }

    static gdi::Bitmap MakeBitmap(int width, int height, gdi::Pixel c) {
        auto bitmap = gdi::Bitmap::Create(width, height);
        EXPECT_TRUE(bitmap);
        bitmap->Fill(c);
        return std::move(bitmap.value());
    }

    test_support::AppReady app;
    forms::PictureBox holder;
};

TEST_F(PictureBoxTest, PlacesAreMadeWholeHalfToEven) {
    struct Case {
        float set;
        float read;
    };
    // Halves go to the even neighbour, so 10.5 becomes 10 and 11.5 becomes 12, while 40.4 and 40.6
    // go to the nearest. Negative places mirror this.
    for (const Case& c : {Case{10.5f, 10}, Case{11.5f, 12}, Case{40.4f, 40}, Case{40.6f, 41}}) {
        ASSERT_TRUE(holder.SetLeft(c.set));
        ASSERT_TRUE(holder.SetTop(-c.set));
        EXPECT_EQ(holder.Left(), c.read) << c.set;
        EXPECT_EQ(holder.Top(), -c.read) << c.set;
    }
}

TEST_F(PictureBoxTest, PersistentBitmapHasTheInnerSizeAndKeepsItsDrawing) {
    gdi::ConstBitmapView start = Pixels(holder.Image());
    // The border takes 2 pixels on each side: 97 - 4 = 93 and 30 - 4 = 26.
    EXPECT_EQ(start.width, 93);
    EXPECT_EQ(start.height, 26);
    EXPECT_EQ(start.pixels[0], kCyan);

    gdi::HDC dc = holder.hDC();
    ASSERT_NE(dc, nullptr);
    dc->selected()->row(0)[0] = kRed;
    ASSERT_TRUE(holder.SetSize(200, 30));
    gdi::ConstBitmapView wider = Pixels(holder.Image());
    // The new inner width is 200 - 4 = 196. What was drawn at the left is kept, and column 150,
    // past the old 93, is filled with the back colour.
    EXPECT_EQ(wider.width, 196);
    EXPECT_EQ(wider.row(0)[0], kRed);
    EXPECT_EQ(wider.row(0)[150], kCyan);

    holder.Cls();
    EXPECT_EQ(Pixels(holder.Image()).row(0)[0], kCyan);
}

TEST_F(PictureBoxTest, RefusedSizesChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Sizes 3 and 4 leave nothing inside a border of 2 pixels on each side, and 70000 is past the
    // upper limit. Each is tried as a width and as a height.
    for (int bad : {3, 4, 70000, -10}) {
        EXPECT_FALSE(holder.SetSize(bad, 30)) << bad;
        EXPECT_FALSE(holder.SetSize(97, bad)) << bad;
    }
    EXPECT_FALSE(holder.SetLeft(nan));
    EXPECT_FALSE(holder.SetTop(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(holder.Width(), 97);
    EXPECT_EQ(holder.Height(), 30);
    EXPECT_EQ(holder.Left(), 34);
    EXPECT_EQ(Pixels(holder.Image()).width, 93);
}

TEST_F(PictureBoxTest, AShownPictureSizesTheBoxAndIsWhatTheContextDrawsFrom) {
    holder.SetAutoSize(true);
    EXPECT_EQ(holder.Picture(), nullptr);

    // A picture decoded at a quarter of its size is still addressed in its own pixels.
    gdi::Bitmap pixels = MakeBitmap(256, 192, kRed);
    // The numbers are the picture's own size, not that of the bitmap. The box goes on referring to
    // `pixels`, so that object has to live until the picture is forgotten.
    ASSERT_TRUE(holder.ShowPicture(pixels, 1024, 768));
    // The box takes the picture's size plus the border: 1024 + 4 and 768 + 4.
    EXPECT_EQ(holder.Width(), 1028);
    EXPECT_EQ(holder.Height(), 772);
    ASSERT_EQ(holder.Picture(), pixels.handle());
    EXPECT_EQ(holder.Image(), holder.Picture());
    gdi::HDC dc = holder.hDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->selected()->handle(), holder.Picture());
    EXPECT_EQ(dc->logical_width(), 1024);
    EXPECT_EQ(dc->logical_height(), 768);

    // Its owner decodes the full size in place: the context draws from that, pixel for pixel.
    pixels = MakeBitmap(1024, 768, kCyan);
    // A new bitmap was assigned to the same object, and this call makes the box and its context
    // pick it up. The `dc` taken before stays usable and now selects the new bitmap.
    holder.PicturePixelsChanged();
    EXPECT_EQ(dc->selected()->handle(), pixels.handle());
    EXPECT_EQ(Pixels(holder.Picture()).width, 1024);
    EXPECT_EQ(holder.PictureWidth(), 1024);

    // A size past the limits is refused and the picture shown stays.
    gdi::Bitmap huge = MakeBitmap(1, 1, kRed);
    // Only the stated width is too large, as the bitmap itself is a single pixel. The refusal must
    // come before the box changes its picture or its size.
    EXPECT_FALSE(holder.ShowPicture(huge, 70000, 10));
    EXPECT_EQ(holder.Picture(), pixels.handle());
    EXPECT_EQ(holder.Width(), 1028);

    holder.ForgetPicture();
    EXPECT_EQ(holder.Picture(), nullptr);
    // Without a picture there is no context here either, so a caller has to check for null before
    // drawing.
    EXPECT_EQ(holder.hDC(), nullptr);
}

TEST_F(PictureBoxTest, TheBoxIsPaintedFromItsBitmapInsideItsBorder) {
    holder.hDC()->selected()->Fill(kRed);
    const QImage shown = holder.widget().grab().toImage();
    // The first pixel inside the border of 2; (0, 0) and (96, 29) below are the outermost corners
    // of the border.
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(50, 15), QColor(255, 0, 0));
    EXPECT_NE(shown.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_NE(shown.pixelColor(96, 29), QColor(255, 0, 0));
}

TEST_F(PictureBoxTest, TheBitmapStaysReadableWhileOutOfSight) {
    holder.widget().hide();
    // Drawn while the widget is hidden, so the pixel can only come from the bitmap and not from
    // the screen.
    holder.hDC()->selected()->row(3)[4] = kRed;
    EXPECT_EQ(Pixels(holder.Image()).row(3)[4], kRed);
}

// Setting the colour a box already has paints nothing: the window marks every target after
// each drop, and a repaint of each would draw the whole staircase with its captions again.
TEST_F(PictureBoxTest, OnlyANewBackColourRepaintsTheBox) {
    ASSERT_TRUE(holder.SetAutoRedraw(false));
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            // Adds 1 for a paint event and 0 for others. Returning false lets the event go on to
            // the box, which still has to paint itself.
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    holder.widget().show();
    // The paint caused by showing the box has to be over before counting starts.
    QApplication::processEvents();
    holder.widget().installEventFilter(&counter);

    holder.SetBackColor(kCyan);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);

    holder.SetBackColor(kRed);
    QApplication::processEvents();
    // At least one, because the number of paint events for a change is up to Qt.
    EXPECT_GE(counter.paints, 1);
    EXPECT_EQ(holder.widget().grab().toImage().pixelColor(50, 15), QColor(255, 0, 0));
}

TEST(PictureBoxMouse, AnyButtonOnTheBoxButNotOnItsLabel) {
    test_support::App();
    QWidget top;
    forms::PictureBox box(&top);
    (void)box.Place(0, 0, 200, 50);
    forms::Label caption(&box.widget());
    caption.label().setGeometry(6, 4, 60, 16);
    caption.SetCaption("80 х 60");
    int presses = 0;
    box.on_mouse_down = [&presses] { ++presses; };
    top.show();

    // The point lies to the right of the caption, which ends at column 65.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        QTest::mousePress(&box.widget(), button, Qt::NoModifier, QPoint(150, 30));
    EXPECT_EQ(presses, 3);
    // A press on the label does not reach the handler of the box it lies in, so the count stays at
    // 3.
    QTest::mousePress(&caption.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(presses, 3);
}

TEST(PictureBoxMouse, ADragStartsOnlyPastTheStartDragDistanceWithTheLeftButton) {
    test_support::App();
    forms::PictureBox box;
    (void)box.Place(0, 0, 240, 180);
    int asked = 0;
    // Being asked for a file marks the moment a drag would begin. A real drag would block the test
    // until it is dropped.
    box.drag_file = [&asked] {
        ++asked;
        return std::string();  // nothing to carry: no drag runs
    };
    box.widget().show();
    // Read from Qt because the distance is a setting. With a distance of 10, a move by 9 stays a
    // click and a move by 10 asks for the file.
    const int distance = QApplication::startDragDistance();
    const QPoint from(100, 100);
    struct Move {
        Qt::MouseButton button;
        QPoint to;
        int asked;
    };
    const Move moves[] = {
        {Qt::LeftButton, from + QPoint(distance - 1, 0), 0},  // a click with a shaky hand
        {Qt::LeftButton, from + QPoint(distance, 0), 1},
        {Qt::LeftButton, from + QPoint(0, -distance - 5), 1},
        {Qt::RightButton, from + QPoint(distance + 5, 0), 0},
    };
    for (const Move& move : moves) {
        asked = 0;
        QTest::mousePress(&box.widget(), move.button, Qt::NoModifier, from);
        // In a move event the held button belongs in the set of buttons, while the button that
        // caused the event is none. Building the event by hand states both exactly.
        QMouseEvent moved(QEvent::MouseMove, QPointF(move.to),
                          box.widget().mapToGlobal(QPointF(move.to)), Qt::NoButton, move.button,
                          Qt::NoModifier);
        QApplication::sendEvent(&box.widget(), &moved);
        // Ends the press, so that the next case starts with no button held.
        QTest::mouseRelease(&box.widget(), move.button, Qt::NoModifier, move.to);
        EXPECT_EQ(asked, move.asked) << move.to.x() << "," << move.to.y();
    }
}

}  // namespace
