#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <string>

#include "platform/forms/picture_bytes.h"

namespace forms {

// A written picture as a drag or the clipboard hands it to another program: the file, as
// file managers take it (text/uri-list, and x-special/gnome-copied-files, from which
// GNOME's file managers paste), and its picture, as a mail or chat window takes it
// (image/png, and the file's own type: image/jpeg for a JPG). The bytes are read, and a
// PNG made, by `bytes`, only when a program asks for them.
class PictureFileData final : public QMimeData {
public:
    // `path` is absolute.
    PictureFileData(std::string path, PictureBytes bytes);

    const std::string& path() const { return path_; }

    QStringList formats() const override;
    bool hasFormat(const QString& type) const override;

protected:
    QVariant retrieveData(const QString& type, QMetaType preferred) const override;

private:
    QByteArray FileBytes() const;
    QByteArray PngBytes() const;

    std::string path_;
    PictureBytes bytes_;
    QString own_type_;  // the file's picture type by its ending; empty for PNG
    mutable QByteArray png_;
};

// The text/uri-list line of a local path, its bytes percent-encoded as they are, so that a
// name that is not UTF-8 reaches the other program unchanged.
QByteArray FileUrl(const std::string& path);

}  // namespace forms
