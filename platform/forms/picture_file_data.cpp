#include "platform/forms/picture_file_data.h"

#include <QVariant>
#include <algorithm>
#include <cctype>
#include <string_view>

namespace forms {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");
const QString kGnomeFiles = QStringLiteral("x-special/gnome-copied-files");
const QString kPng = QStringLiteral("image/png");

// The picture types of the endings the program writes.
QString TypeOfEnding(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string ending = path.substr(dot + 1);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ending == "jpg" || ending == "jpeg")
        return QStringLiteral("image/jpeg");
    if (ending == "png")
        return kPng;
    if (ending == "gif")
        return QStringLiteral("image/gif");
    if (ending == "bmp")
        return QStringLiteral("image/bmp");
    if (ending == "tif" || ending == "tiff")
        return QStringLiteral("image/tiff");
    return {};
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
