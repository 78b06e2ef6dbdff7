#include "platform/forms/environment.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTime>

#include "platform/forms/qt_convert.h"

namespace forms {

std::string Environment::PicturesFolder() const {
    // Qt reads XDG_PICTURES_DIR from the user's user-dirs.dirs and falls back to
    // $HOME/Pictures, the folder the desktop itself would make.
    return detail::Utf8(
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)));
}

bool Environment::Installed() const {
    const QFileInfo mark(QDir(detail::Qs(ProgramFolder())), detail::Qs(kInstallMark));
    return mark.isFile();
}

std::string SystemEnvironment::ProgramFolder() const {
    if (!program_folder_.empty())
        return program_folder_;
    // applicationDirPath() resolves /proc/self/exe, so a start through a symbolic link
    // still finds the folder of the program's own file.
    return detail::Utf8(QDir::cleanPath(QCoreApplication::applicationDirPath()));
}

std::string SystemEnvironment::DateText() const {
    return detail::Utf8(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
}

float SystemEnvironment::TimeOfDay() const {
    return float(double(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0);
}

}  // namespace forms
