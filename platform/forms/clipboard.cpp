/*
 * Puts a written picture on the desktop's clipboard and reads back what a paste can use. Reading
 * tries the URI list, then the file manager's own list, then encoded picture bytes, and returns at
 * the first source that gives something. File names therefore win when the clipboard holds both
 * names and a picture. Picture bytes are copied out as they are, without being decoded here.
 */
#include "platform/forms/clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>
#include <string_view>
#include <utility>

#include "core/limits.h"
#include "platform/forms/picture_file_data.h"

namespace forms {

namespace {

// The picture types taken from the clipboard, in the order they are preferred.
constexpr std::string_view kPictureTypes[] = {"image/png", "image/jpeg", "image/bmp",
                                              "image/gif", "image/tiff", "image/webp"};

}  // namespace

void CopyPictureFile(const std::string& path, PictureBytes bytes) {
    // The clipboard owns the data from here on.
    QGuiApplication::clipboard()->setMimeData(
        std::make_unique<PictureFileData>(path, std::move(bytes)).release());
}

ClipboardContent ReadClipboard() {
    ClipboardContent content;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return content;
    content.files = NamesFromMimeData(*data);
    if (content.files.empty() && data->hasFormat(QStringLiteral("x-special/gnome-copied-files"))) {
        // "copy" or "cut", then one URL a line.
        const QByteArray copied = data->data(QStringLiteral("x-special/gnome-copied-files"));
        const qsizetype first_line = copied.indexOf('\n');
        if (first_line >= 0) {
            const QByteArray urls = copied.mid(first_line + 1);
            content.files =
                NamesFromUriList(std::string_view(urls.constData(), std::size_t(urls.size())));
        }
    }
    if (!content.files.empty())
        return content;
    for (std::string_view type : kPictureTypes) {
        const QString name = QString::fromLatin1(type.data(), qsizetype(type.size()));
        if (!data->hasFormat(name))
            continue;
        const QByteArray bytes = data->data(name);
        // A type that is offered but delivers no bytes gives way to the next one.
        if (bytes.isEmpty())
            continue;
        // The first type with bytes decides: when it is too large, later types are not tried and
        // the picture stays empty.
        if (bytes.size() > core::limits::kMaxInputBytes) {
            content.too_large = true;
            return content;
        }
        content.picture.assign(bytes.begin(), bytes.end());
        return content;
    }
    return content;
}

}  // namespace forms
