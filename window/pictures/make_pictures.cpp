// Draws the program's icon and the five format pictures and writes them as PNG files into
// the folder given as the one argument. Run by hand when the art changes; the PNG files
// are kept beside this source and built into the program as resources.
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>

namespace {

// The left half of the 32 × 32 icon, one row a line; the right half mirrors it.
constexpr std::array<std::string_view, 32> kIconLeftHalf = {
    "................",  //
    "..........KKKKKK",  //
    ".........KHGGGGG",  //
    "........KGHGGGGG",  //
    "........KGHGGGGG",  //
    "........KGGGGGGG",  //
    "........KDDDDDDD",  //
    "....KKKKKGGGGGGG",  //
    "...KGGGGGGGGGGGG",  //
    "....KKKKKKKKKKKK",  //
    ".......KYYYYYYYY",  //
    "......KYYYYYYYYY",  //
    "......KYKKKKKKYY",  //
    ".....KYKWWWWWWKK",  //
    ".....KYKWWPPWWKY",  //
    "......KYKWWWWKYY",  //
    "......KYYKKKKYYY",  //
    "......KYYYYYYYYO",  //
    "......KYYYYYYYYY",  //
    ".......KYYYKRRRR",  //
    "........KYYYKKKK",  //
    ".........KYYYYYY",  //
    "..........KSSSYY",  //
    "......KKKKDSSSSB",  //
    "....KKGGGGGDSSBB",  //
    "...KGGGGGGGGDSBB",  //
    "..KGGGGGGGGGGDBB",  //
    ".KGGGGGGGGGGGDBB",  //
    ".KGGGGGGGGGGGDBb",  //
    "KGGGGGGGGGGGGGDB",  //
    "KGGGGGGGGGGGGGDB",  //
    "KKKKKKKKKKKKKKKK",  //
};

QImage DrawIconArt() {
    const std::map<char, QColor> colours = {
        {'K', QColor(24, 24, 24)},    {'G', QColor(34, 150, 48)},  {'H', QColor(90, 200, 90)},
        {'D', QColor(16, 92, 28)},    {'Y', QColor(255, 214, 40)}, {'O', QColor(222, 160, 20)},
        {'W', QColor(235, 245, 255)}, {'P', QColor(30, 30, 90)},   {'R', QColor(200, 40, 40)},
        {'S', QColor(250, 250, 250)}, {'B', QColor(40, 80, 220)},  {'b', QColor(20, 40, 140)},
    };
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    for (int y = 0; y < 32; ++y) {
        const std::string_view half = kIconLeftHalf[std::size_t(y)];
        for (int x = 0; x < 16; ++x) {
            const auto colour = colours.find(half[std::size_t(x)]);
            if (colour == colours.end())
                continue;
            icon.setPixelColor(x, y, colour->second);
            icon.setPixelColor(31 - x, y, colour->second);
        }
    }
    return icon;
}

struct FormatArt {
    const char* name;
    int width;
    int height;
    QColor tag;
};

// An orange-and-red swirl: a spiral stroked in two colours around `centre`.
void DrawSwirl(QPainter& painter, QPointF centre, double radius) {
    for (int arm = 0; arm < 2; ++arm) {
        QPainterPath path;
        for (int step = 0; step <= 120; ++step) {
            const double t = step / 120.0;
            const double angle = arm * M_PI + t * 3.2 * M_PI;
            const double r = radius * (0.15 + 0.85 * t);
            const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
            if (step == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        painter.setPen(QPen(arm == 0 ? QColor(255, 140, 0) : QColor(220, 20, 20), 2.6,
                            Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 200, 40));
    painter.drawEllipse(centre, 2.0, 2.0);
}

// At `scale` 2 the same drawing at twice the pixels, for screens of twice the density.
QImage DrawFormatPicture(const FormatArt& art, int scale) {
    QImage picture(art.width * scale, art.height * scale, QImage::Format_RGB32);
    picture.fill(QColor(0, 255, 255));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);

    // The page: a white sheet whose top-right corner is folded down.
    const QRectF page(art.width * 0.22, 3.5, art.width * 0.66, art.height - 7.0);
    const double fold = page.width() * 0.3;
    QPainterPath sheet;
    sheet.moveTo(page.topLeft());
    sheet.lineTo(page.right() - fold, page.top());
    sheet.lineTo(page.right(), page.top() + fold);
    sheet.lineTo(page.bottomRight());
    sheet.lineTo(page.bottomLeft());
    sheet.closeSubpath();
    painter.setPen(QPen(QColor(70, 70, 70), 1.0));
    painter.setBrush(Qt::white);
    painter.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    corner.closeSubpath();
    painter.setBrush(QColor(200, 200, 200));
    painter.drawPath(corner);

    DrawSwirl(painter, QPointF(page.center().x(), page.center().y() + page.height() * 0.12),
              page.width() * 0.34);

    // The tag with the format's name over the upper left of the page.
    const QRectF tag(2.0, 9.0, art.width * 0.56, 15.0);
    painter.setPen(QPen(Qt::white, 1.0));
    painter.setBrush(art.tag);
    painter.drawRoundedRect(tag, 3.0, 3.0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(tag, Qt::AlignCenter, QString::fromLatin1(art.name));
    painter.end();

    // 256 colours, as the pictures were first made.
    return picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QImage icon = DrawIconArt();
    bool ok = icon.save(folder + "/icon32.png");
    // Pixel art: each pixel becomes a square block, which stays sharp.
    for (int side : {64, 256})
        ok = icon.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                 .save(folder + QStringLiteral("/icon%1.png").arg(side)) &&
             ok;
    const std::array<FormatArt, 5> formats = {{
        {"BMP", 57, 53, QColor(0, 0, 255)},
        {"GIF", 55, 52, QColor(0, 110, 0)},
        {"JPG", 56, 53, QColor(128, 128, 0)},
        {"PNG", 53, 55, QColor(140, 0, 0)},
        {"TIF", 54, 54, QColor(0, 0, 128)},
    }};
    for (const FormatArt& art : formats) {
        const QString name = folder + "/" + QString::fromLatin1(art.name).toLower();
        ok = DrawFormatPicture(art, 1).save(name + ".png") && ok;
        ok = DrawFormatPicture(art, 2).save(name + "@2x.png") && ok;
    }
    return ok ? 0 : 1;
}
