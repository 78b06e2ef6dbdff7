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
