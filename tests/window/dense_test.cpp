#include <gtest/gtest.h>

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "tests/flow/flow_fixture.h"
#include "window/pictures.h"

namespace flow_test {
namespace {

using DenseScreenTest = FlowTest;

// The largest difference of brightness between neighbouring columns along row `y`.
int ColumnContrast(const QImage& image, int y) {
    // An image of one column has no neighbours and gives 0; black beside white gives 255.
    int most = 0;
    for (int x = 1; x < image.width(); ++x)
        most = std::max(most, std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x - 1, y))));
    return most;
}

TEST_F(DenseScreenTest, ThePreviewIsDrawnAtTheScreensPixelsAndTheOutputStaysTheSame) {
    ASSERT_EQ(Form().picMove.ScreenDensity(), 2.0);
    // Stripes two pixels wide: at 480 columns they stay, at 240 they blur into grey.
    QImage stripes(960, 720, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, (x / 2) % 2 ? 0xFFFFFFFF : 0xFF000000);
    const fs::path file = input_ / "stripes.png";
    ASSERT_TRUE(stripes.save(QString::fromStdString(file.string())));
    ASSERT_TRUE(DropOnTarget(4, {file}));

    const QImage shown = Form().picMove.widget().grab().toImage();
    EXPECT_EQ(shown.size(), QSize(480, 360));
    EXPECT_GT(ColumnContrast(shown, 180), 200);
    // What the program reads back and writes is drawn at the window's own pixels.
    gdi::ConstBitmapView preview;
    ASSERT_TRUE(gdi::LookupBitmap(Form().picMove.Image(), &preview));
    EXPECT_EQ(preview.width, 240);
    EXPECT_EQ(Form().picMove.widget().geometry(), QRect(362, 8, 240, 180));
    const QImage written = ReadWithQt(Dated() / "50600.JPG").image;
    EXPECT_EQ(written.size(), QSize(800, 600));
}

// A JPEG dropped onto a box no larger than the preview is decoded reduced, to the preview's
// pixels on this screen: four-pixel stripes of a 1920 × 1280 photo are one screen pixel
// each at the 1/4 scale that gives them, and a decode at the window's own pixels (1/8)
// would blur them into grey.
TEST_F(DenseScreenTest, AReducedJpegDecodeKeepsThePreviewsScreenPixels) {
    QImage stripes(1920, 1280, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, (x / 4) % 2 ? 0xFFFFFFFF : 0xFF000000);
    const fs::path file = input_ / "stripes.jpg";
    ASSERT_TRUE(stripes.save(QString::fromStdString(file.string()), "JPG", 95));
    ASSERT_TRUE(DropOnTarget(8, {file}));

    EXPECT_FALSE(Form().held_picture.HoldsFullPixels());
    gdi::ConstBitmapView held;
    ASSERT_TRUE(gdi::LookupBitmap(Form().Picture1.Picture(), &held));
    EXPECT_EQ(held.width, 480);
    const QImage shown = Form().picMove.widget().grab().toImage();
    EXPECT_EQ(shown.size(), QSize(480, 320));
    EXPECT_GT(ColumnContrast(shown, 160), 150);
    EXPECT_EQ(ReadWithQt(Dated() / "50600.JPG").image.size(), QSize(240, 160));
}

TEST_F(DenseScreenTest, TheFormatPicturesAndTheIconHaveTheirOwnPixelsAtTwiceTheDensity) {
    for (int i = 0; i < 5; ++i) {
        const QImage twice =
            QImage(QString::fromUtf8(window::FormatPictureFile(i, 2).data(),
                                     qsizetype(window::FormatPictureFile(i, 2).size())))
                .convertToFormat(QImage::Format_RGB32);
        const QImage shown =
            Form().Image2[std::size_t(i)].widget().grab().toImage().convertToFormat(
                QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), twice.size()) << i;
        EXPECT_EQ(shown, twice) << i;
        EXPECT_EQ(Form().Image2[std::size_t(i)].widget().size(), twice.size() / 2) << i;
    }
    EXPECT_TRUE(Form().widget().windowIcon().availableSizes().contains(QSize(64, 64)));
}

}  // namespace
}  // namespace flow_test
