#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>
#include <tuple>

#include "tests/flow/flow_fixture.h"

namespace flow_test {
namespace {

// Left of x = 201 fully transparent (its hidden colour black, which a careless shrink
// smears into the edge), right of it opaque red; rows 100 to 139 are blue at alpha 128
// all across.
const QColor kRed(200, 30, 20);
const QColor kBlue(20, 40, 220, 128);

QImage TranslucentPicture() {
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 0, 0));
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(201, 0, 199, 300, kRed);
    painter.fillRect(0, 100, 400, 40, kBlue);
    painter.end();
    return image;
}

// Straight colour `c` at its alpha over white.
QColor OverWhite(const QColor& c) {
    const auto over = [a = c.alpha()](int v) { return (a * v + (255 - a) * 255 + 127) / 255; };
    return QColor(over(c.red()), over(c.green()), over(c.blue()));
}

int Distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

class TransparencyTest : public FlowTest {
protected:
    fs::path Translucent() {
        const fs::path path = input_ / "logo.png";
        EXPECT_TRUE(TranslucentPicture().save(QString::fromStdString(path.string()), "PNG"));
        return path;
    }
};

// BMP and JPEG have no alpha: what is transparent is white, what is translucent is mixed
// with white, and the edge of the red after the shrink onto "320 х 240" lies between red
// and white, never darker (the hidden black) or cyan (the holder's colour).
TEST_F(TransparencyTest, BmpAndJpegAreCompositedOverWhite) {
    const fs::path logo = Translucent();
    for (const auto& [format, ending, tolerance] :
         {std::tuple{0, ".BMP", 2}, std::tuple{2, ".JPG", 12}}) {
        SCOPED_TRACE(ending);
        ChooseFormat(format);
        environment_.time += 1;
        ASSERT_TRUE(DropOnTarget(7, {logo}));
        const QImage out = ReadWithQt(Dated() / (Form().Text1.Text() + ending)).image;
        ASSERT_EQ(out.size(), QSize(320, 240));
        EXPECT_LE(Distance(out.pixelColor(40, 20), Qt::white), tolerance);
        EXPECT_LE(Distance(out.pixelColor(280, 20), kRed), tolerance);
        EXPECT_LE(Distance(out.pixelColor(40, 96), OverWhite(kBlue)), tolerance);
        if (format == 0) {
            // Between red and white in every channel along a row across the edge.
            for (int x = 0; x < 320; ++x) {
                const QColor c = out.pixelColor(x, 20);
                EXPECT_TRUE(c.red() >= 199 && c.green() >= 29 && c.blue() >= 19)
                    << x << ": " << c.red() << ", " << c.green() << ", " << c.blue();
            }
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

// PNG and TIFF keep the alpha, straight and 8 bits, exactly at the picture's own size and
// without a fringe after the shrink; an opaque picture stays 24-bit RGB.
TEST_F(TransparencyTest, PngAndTiffKeepStraightAlpha) {
    const fs::path logo = Translucent();
    for (const auto& [format, ending] : {std::tuple{3, ".PNG"}, std::tuple{4, ".TIF"}}) {
        ChooseFormat(format);
        for (const int target : {1, 7}) {
            SCOPED_TRACE(std::string(ending) + " on " + std::to_string(target));
            environment_.time += 1;
            ASSERT_TRUE(DropOnTarget(target, {logo}));
            const fs::path written = Dated() / (Form().Text1.Text() + ending);
            const QImage out = ReadWithQt(written).image.convertToFormat(QImage::Format_ARGB32);
            ASSERT_TRUE(ReadWithQt(written).image.hasAlphaChannel());
            const double scale = target == 1 ? 1.0 : 0.8;
            ASSERT_EQ(out.size(), QSize(int(400 * scale), int(300 * scale)));
            EXPECT_EQ(qAlpha(out.pixel(int(40 * scale), 20)), 0);
            EXPECT_EQ(out.pixelColor(int(280 * scale), 20), kRed);
            const QColor band = out.pixelColor(int(40 * scale), int(120 * scale));
            // Exact in PNG at the picture's size; Qt reads TIFF through premultiplied
            // alpha, which may move a channel by one.
            const int exact = target == 1 && format == 3 ? 0 : 1;
            EXPECT_LE(std::abs(band.alpha() - 128), exact);
            EXPECT_LE(Distance(band, kBlue), exact + (target == 1 ? 0 : 1));
            for (int x = 0; x < out.width(); ++x) {
                const QColor c = out.pixelColor(x, 20);
                if (c.alpha() > 0) {
                    EXPECT_LE(Distance(c, kRed), 1) << x;
                }
            }
        }
        // An opaque picture is written as before: three channels, no alpha.
        environment_.time += 1;
        ASSERT_TRUE(DropOnTarget(7, {MakePicture("photo.png", 400, 300, "PNG")}));
        const fs::path opaque = Dated() / (Form().Text1.Text() + ending);
        EXPECT_FALSE(ReadWithQt(opaque).image.hasAlphaChannel()) << ending;
        if (format == 3) {
            EXPECT_EQ(std::uint8_t(ReadBytes(opaque).at(25)), 2) << "colour type RGB";
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

// GIF keeps one transparent palette entry: pixels less than half opaque take it, the
// others are drawn over white.
TEST_F(TransparencyTest, GifKeepsOneTransparentEntry) {
    ChooseFormat(1);
    ASSERT_TRUE(DropOnTarget(7, {Translucent()}));
    const fs::path written = Dated() / (Form().Text1.Text() + ".GIF");
    const std::string bytes = ReadBytes(written);
    // The graphic control extension before the image says "transparent" and names an
    // entry of the global colour table; the clear pixels decode to it.
    const std::size_t control = bytes.find("\x21\xF9\x04");
    ASSERT_NE(control, std::string::npos);
    EXPECT_EQ(bytes[control + 3] & 1, 1);
    const int table_entries = 2 << (bytes.at(10) & 7);
    EXPECT_LT(std::uint8_t(bytes[control + 6]), table_entries);
    const QImage out = ReadWithQt(written).image;
    ASSERT_EQ(out.size(), QSize(320, 240));
    EXPECT_EQ(qAlpha(out.pixel(40, 20)), 0);
    EXPECT_EQ(qAlpha(out.pixel(10, 200)), 0);
    EXPECT_LE(Distance(out.pixelColor(280, 20), kRed), 16);
    EXPECT_EQ(qAlpha(out.pixel(280, 20)), 255);
    // Alpha 128 is drawn over white.
    EXPECT_LE(Distance(out.pixelColor(40, 96), OverWhite(kBlue)), 24);
    EXPECT_EQ(qAlpha(out.pixel(40, 96)), 255);
    EXPECT_TRUE(Boxes().empty());
}

// The preview shows the picture over white, not over the preview's navy or the holder's
// light cyan.
TEST_F(TransparencyTest, ThePreviewShowsThePictureOverWhite) {
    ASSERT_TRUE(DropOnTarget(6, {Translucent()}));
    ASSERT_EQ(Form().picMove.widget().size(), QSize(240, 180));
    const QImage shown = Form().picMove.widget().grab().toImage();
    EXPECT_LE(Distance(shown.pixelColor(30, 10), Qt::white), 1);
    EXPECT_LE(Distance(shown.pixelColor(200, 10), kRed), 1);
    EXPECT_LE(Distance(shown.pixelColor(30, 72), OverWhite(kBlue)), 2);
}

}  // namespace
}  // namespace flow_test
