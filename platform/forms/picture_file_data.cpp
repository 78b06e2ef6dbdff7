/*
 * Offers one written file to another program in several forms: as a link for file managers and as
 * picture bytes for programs that take images. Qt asks for the list of types first and then for
 * the data of the one the receiver picks, so the file is read or converted only at that point.
 * Only the PNG bytes are kept for later requests.
 */
#include "platform/forms/picture_file_data.h"

#include <QVariant>
#include <string_view>

#include "core/output_formats.h"

namespace forms {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");
const QString kGnomeFiles = QStringLiteral("x-special/gnome-copied-files");
const QString kPng = QStringLiteral("image/png");

// The picture type of the format a path's ending names, as the command line spells it.
QString TypeOfEnding(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return {};
    const core::OutputFormat* row = core::FormatOfName(std::string_view(path).substr(dot + 1));
    if (!row)
        return {};
    return QString::fromLatin1(row->mime_type.data(), qsizetype(row->mime_type.size()));
}

QByteArray AsBytes(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

}  // namespace

QByteArray FileUrl(const std::string& path) {
    const QByteArray bytes(path.data(), qsizetype(path.size()));
    return "file://" + bytes.toPercentEncoding("/");
}

PictureFileData::PictureFileData(std::string path, PictureBytes bytes)
    : path_(std::move(path)), bytes_(std::move(bytes)) {
    own_type_ = TypeOfEnding(path_);
    // Emptied, the type is not listed a second time beside image/png, and PngBytes takes the
    // file's bytes without a conversion.
    if (own_type_ == kPng)
        own_type_.clear();
}

QStringList PictureFileData::formats() const {
    QStringList types{kUriList, kGnomeFiles, kPng};
    if (!own_type_.isEmpty())
        types.append(own_type_);
    return types;
}

bool PictureFileData::hasFormat(const QString& type) const {
    return formats().contains(type);
}

QVariant PictureFileData::retrieveData(const QString& type, QMetaType) const {
    if (type == kUriList)
        return QByteArray(FileUrl(path_) + "\r\n");
    if (type == kGnomeFiles)
        return QByteArray("copy\n" + FileUrl(path_));
    if (type == kPng)
        return PngBytes();
    if (!own_type_.isEmpty() && type == own_type_)
        return FileBytes();
    return {};
}

QByteArray PictureFileData::FileBytes() const {
    return bytes_.file ? AsBytes(bytes_.file(path_)) : QByteArray();
}

QByteArray PictureFileData::PngBytes() const {
    // An empty result does not count as kept, so a read or conversion that failed is tried again
    // at the next request.
    if (!png_.isEmpty())
        return png_;
    if (own_type_.isEmpty()) {
        png_ = FileBytes();
        return png_;
    }
    // Another format is made PNG from the file as written, once.
    if (bytes_.png)
        png_ = AsBytes(bytes_.png(path_));
    return png_;
}

}  // namespace forms
