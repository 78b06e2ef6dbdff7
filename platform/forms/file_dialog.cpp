/*
 * Builds the name filters for Qt's file dialog and converts paths between the program's byte
 * strings and Qt's strings on the way in and out.
 */
#include "platform/forms/file_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

#include "platform/forms/qt_convert.h"

namespace forms {

std::vector<std::string> ChooseFilesToOpen(QWidget* parent, std::string_view title,
                                           std::span<const std::string_view> endings,
                                           const std::string& folder) {
    QStringList patterns;
    // Endings "png" and "jpg" become "*.png *.jpg" inside the first filter's brackets.
    for (std::string_view ending : endings)
        patterns << "*." + detail::Qs(ending);
    const QString pictures = QStringLiteral("Рисунки (%1)").arg(patterns.join(' '));
    const QString all = QStringLiteral("Все файлы (*)");
    // Qt splits the filters at ";;" and starts with the first.
    const QStringList chosen = QFileDialog::getOpenFileNames(
        parent, detail::Qs(title), QFile::decodeName(QByteArray::fromStdString(folder)),
        pictures + ";;" + all);
    std::vector<std::string> names;
    names.reserve(std::size_t(chosen.size()));
    for (const QString& name : chosen)
        names.push_back(QFile::encodeName(name).toStdString());
    return names;
}

}  // namespace forms
