#include "window/pictures.h"

#include <array>

namespace window {

QIcon ProgramIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/pictures/icon32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/pictures/icon256.png"), QSize(256, 256));
    return icon;
}

QImage FormatPicture(int i) {
    static const std::array<const char*, 5> kFiles = {"bmp", "gif", "jpg", "png", "tif"};
    if (i < 0 || i >= int(kFiles.size()))
        return {};
    return QImage(QStringLiteral(":/pictures/%1.png").arg(QLatin1String(kFiles[std::size_t(i)])));
}

}  // namespace window
