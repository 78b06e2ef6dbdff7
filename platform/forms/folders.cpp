/*
 * Lists one folder in a single pass, sorting its entries into folders and pictures by type and
 * ending. Both lists are then ordered by the same collator, and only after that are the picture
 * names joined to the folder's path. Sorting therefore compares bare names.
 */
#include "platform/forms/folders.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/picture_names.h"

#include "platform/kernel/system_reason.h"

namespace forms {

namespace {

// Sorts names as a file manager shows them; each name's key is made once.
void SortNames(std::vector<std::string>& names, const QCollator& collator) {
    // Names the collator finds equal fall back to their bytes: "A.jpg" and "a.jpg" differ only in
    // case, so "A.jpg" comes first whatever order the folder was read in.
    std::vector<std::pair<QCollatorSortKey, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names)
        keyed.emplace_back(collator.sortKey(QString::fromStdString(name)), std::move(name));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int order = a.first.compare(b.first);
        return order != 0 ? order < 0 : a.second < b.second;
    });
    // The vector kept its length while its strings were moved out, so each slot is simply
    // refilled.
    for (std::size_t i = 0; i < keyed.size(); ++i)
        names[i] = std::move(keyed[i].second);
}

}  // namespace

core::Result<FolderEntries> ListFolder(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator entry(path, error);
    if (error)
        return kernel::SystemFailure(error.value(), "Не удалось прочитать папку «" + path + "»");
    std::vector<std::string> pictures;
    FolderEntries found;
    for (; entry != fs::directory_iterator(); entry.increment(error)) {
        if (error)
            return kernel::SystemFailure(error.value(),
                                         "Не удалось прочитать папку «" + path + "»");
        const std::string name = entry->path().filename().string();
        if (name.starts_with('.'))
            continue;
        // The type the listing gave, or one stat for a link or an unknown type.
        std::error_code unknown;
        // Both checks follow links, so a link to a folder counts as a folder. With an error code
        // they answer false instead of throwing, and an entry whose type cannot be found is left
        // out.
        if (entry->is_directory(unknown))
            found.folders.push_back(name);
        else if (core::HasPictureEnding(name) && entry->is_regular_file(unknown))
            pictures.push_back(name);
    }
    // Qt's collator compares plainly, numbers and case included, in the C locale.
    const QLocale language =
        QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(language);
    // Numeric mode and case must be set before SortNames, because the sort keys are made with the
    // collator's settings.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    SortNames(pictures, collator);
    SortNames(found.folders, collator);
    const fs::path folder(path);
    found.pictures.reserve(pictures.size());
    for (const std::string& name : pictures)
        found.pictures.push_back((folder / name).string());
    return found;
}

}  // namespace forms
