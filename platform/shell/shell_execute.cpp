#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include "platform/shell/shell.h"

namespace shell {

namespace {

// A web address as it is, or a local path (relative ones to `dir`) as a file URL.
QUrl AddressOf(const QString& file, const char* dir) {
    const QUrl url(file, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1)
        return url;  // one letter is a drive, not a scheme
    QFileInfo path(file);
    if (path.isRelative() && dir && QFileInfo(QString::fromLocal8Bit(dir)).isDir())
        path = QFileInfo(QDir(QString::fromLocal8Bit(dir)), file);
    if (!path.exists())
        return {};
    return QUrl::fromLocalFile(path.absoluteFilePath());
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, const char* verb, const char* file, const char*, const char* dir,
                        int) {
    if (!file || *file == '\0')
        return SE_ERR_FNF;
    if (verb && QString::fromLocal8Bit(verb).compare(u"open", Qt::CaseInsensitive) != 0)
        return SE_ERR_NOASSOC;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return SE_ERR_NOASSOC;
    const QUrl address = AddressOf(QString::fromLocal8Bit(file), dir);
    if (!address.isValid())
        return SE_ERR_FNF;
    return QDesktopServices::openUrl(address) ? kShellExecuteOk : SE_ERR_NOASSOC;
}

std::string ShellExecuteFailure(HINSTANCE result) {
    if (result == SE_ERR_FNF)
        return "нет такого файла или папки";
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return "нет рабочего стола, которому передать адрес";
    // Without the desktop's own opener Qt looks only for a few browsers by name.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return "в системе нет программы xdg-open, которая передаёт адреса браузеру и файловому "
               "менеджеру (она в пакете xdg-utils)";
    return "рабочий стол не нашёл программы, которая открыла бы его";
}

}  // namespace shell
