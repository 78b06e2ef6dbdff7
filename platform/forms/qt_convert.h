/*
 * Converts texts, colours and fonts both to and from Qt's types at the border with the widgets.
 * Text goes in by pointer and length, so it needs no terminating null; a colour coming back from
 * Qt loses its alpha.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <string>
#include <string_view>

#include "platform/forms/font.h"
#include "platform/gdi/bitmap.h"

// Conversions between the program's UTF-8 texts, pixels and fonts and Qt's types.
namespace forms::detail {

inline QString Qs(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}
inline std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}
inline QColor ToQColor(gdi::Pixel colour) {
    return QColor(gdi::RedOf(colour), gdi::GreenOf(colour), gdi::BlueOf(colour));
}
inline gdi::Pixel FromQColor(const QColor& colour) {
    return gdi::Rgb(colour.red(), colour.green(), colour.blue());
}
QFont ToQFont(const Font& font);

}  // namespace forms::detail
