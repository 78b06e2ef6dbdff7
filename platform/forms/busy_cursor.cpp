#include "platform/forms/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/kernel/shared_library.h"

// Last: Xlib's macros (Bool, Status, None) would break Qt's headers.
#include <X11/Xcursor/Xcursor.h>

namespace forms {

namespace {

// libXcursor, loaded by the first busy pointer on Wayland rather than at every start (the
// converter's too); none when it cannot be loaded, and the pointer is then Qt's own.
struct XcursorLibrary {
    decltype(&XcursorLibraryLoadImage) load_image = nullptr;
    decltype(&XcursorImageDestroy) destroy_image = nullptr;
};

const XcursorLibrary& Xcursor() {
    static const XcursorLibrary loaded = [] {
        XcursorLibrary functions;
        auto library = kernel::SharedLibrary::Open("libXcursor.so.1");
        if (!library)
            return functions;
        functions.load_image = reinterpret_cast<decltype(&XcursorLibraryLoadImage)>(
            library.value().Symbol("XcursorLibraryLoadImage"));
        functions.destroy_image = reinterpret_cast<decltype(&XcursorImageDestroy)>(
            library.value().Symbol("XcursorImageDestroy"));
        if (!functions.load_image || !functions.destroy_image)
            return XcursorLibrary{};
        return functions;
    }();
    return loaded;
}

struct ImageDeleter {
    void operator()(XcursorImage* image) const { Xcursor().destroy_image(image); }
};
using CursorImage = std::unique_ptr<XcursorImage, ImageDeleter>;

// The theme and size the Wayland client reads its pointers by.
QByteArray ThemeName() {
    const QByteArray name = qgetenv("XCURSOR_THEME");
    return name.isEmpty() ? QByteArray("default") : name;
}

int ThemeSize() {
    bool ok = false;
    const int size = qEnvironmentVariableIntValue("XCURSOR_SIZE", &ok);
    return ok && size > 0 ? size : 24;
}

// The first frame of the theme's busy pointer at `size` device pixels, or none.
CursorImage FirstFrame(int size) {
    if (!Xcursor().load_image)
        return nullptr;
    const QByteArray theme = ThemeName();
    for (const char* name : {"left_ptr_watch", "progress", "half-busy", "watch"})
        if (CursorImage image{Xcursor().load_image(name, theme.constData(), size)})
            return image;
    return nullptr;
}

}  // namespace

QCursor BusyCursor(const QWidget& widget) {
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return QCursor(Qt::BusyCursor);
    const int scale = std::max(1, static_cast<int>(std::ceil(widget.devicePixelRatioF())));
    const CursorImage frame = FirstFrame(ThemeSize() * scale);
    if (!frame)
        return QCursor(Qt::BusyCursor);
    // Xcursor's pixels are premultiplied ARGB, one 32-bit word each.
    const QImage image(reinterpret_cast<const uchar*>(frame->pixels),
                       static_cast<int>(frame->width), static_cast<int>(frame->height),
                       static_cast<qsizetype>(frame->width) * 4,
                       QImage::Format_ARGB32_Premultiplied);
    QPixmap pixmap = QPixmap::fromImage(image.copy());
    pixmap.setDevicePixelRatio(scale);
    return QCursor(pixmap, static_cast<int>(frame->xhot) / scale,
                   static_cast<int>(frame->yhot) / scale);
}

}  // namespace forms
