#include "platform/forms/font.h"

#include <QStringList>

#include "platform/forms/qt_convert.h"

namespace forms::detail {

QFont ToQFont(const Font& font) {
    QFont qfont;
    // The layout was drawn for a narrow sans-serif face: DejaVu Sans Condensed comes with
    // DejaVu Sans on every Debian desktop, covers Cyrillic and keeps the captions inside
    // their boxes at the same pixel size.
    qfont.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans"),
                       QStringLiteral("Sans Serif")});
    qfont.setStyleHint(QFont::SansSerif);
    qfont.setPixelSize(font.pixel_size);
    qfont.setBold(font.bold);
    return qfont;
}

}  // namespace forms::detail
