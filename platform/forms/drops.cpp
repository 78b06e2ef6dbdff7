#include "platform/forms/drops.h"

#include <QByteArray>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "platform/forms/picture_file_data.h"

namespace forms {

namespace {

const QString kUriListType = QStringLiteral("text/uri-list");

std::string NameFromUrlLine(const QByteArray& line) {
    const QUrl url = QUrl::fromEncoded(line, QUrl::TolerantMode);
    const QString host = url.host();
    const bool local = url.isValid() && url.scheme().compare(u"file", Qt::CaseInsensitive) == 0 &&
                       (host.isEmpty() || host.compare(u"localhost", Qt::CaseInsensitive) == 0);
    if (!local)
        return line.toStdString();
    // Decode the path's bytes ourselves: QUrl would turn bytes that are not UTF-8 into
    // U+FFFD, and the file of that name would then not be found.
    const QByteArray path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // A NUL ("%00") would end the name at the system's call: "a.jpg%00.png" would open
    // "a.jpg". No file has such a name, so the URL is passed on as it came, not a file.
    if (path.contains('\0'))
        return line.toStdString();
    return path.toStdString();
}

}  // namespace

DropNames NamesFromUriList(std::string_view uri_list) {
    DropNames names;
    const QByteArray all(uri_list.data(), qsizetype(uri_list.size()));
    for (QByteArray line : all.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        names.push_back(NameFromUrlLine(line));
    }
    return names;
}

DropNames NamesFromMimeData(const QMimeData& data) {
    if (!data.hasFormat(kUriListType))
        return {};
    const QByteArray list = data.data(kUriListType);
    return NamesFromUriList(std::string_view(list.constData(), std::size_t(list.size())));
}

namespace detail {

void AcceptFileDrag(QDragEnterEvent* event) {
    if (event->mimeData() && event->mimeData()->hasFormat(kUriListType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void AcceptFileDragMove(QDragMoveEvent* event) {
    if (event->mimeData() && event->mimeData()->hasFormat(kUriListType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DeliverFileDrop(QDropEvent* event, const DropHandler& handler,
                     const ResultDropHandler& on_result) {
    if (!event->mimeData() || !event->mimeData()->hasFormat(kUriListType)) {
        event->ignore();
        return;
    }
    // A drag within the program hands over its own data object.
    if (dynamic_cast<const PictureFileData*>(event->mimeData())) {
        if (!on_result) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        on_result();
        return;
    }
    event->acceptProposedAction();
    if (handler)
        handler(NamesFromMimeData(*event->mimeData()));
    // The answer that ends the drag goes out once this event returns, but the window system
    // may hold it back while work keeps the events running; it is sent on at the next turn.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QGuiApplication::sync(); }, Qt::QueuedConnection);
}

}  // namespace detail
}  // namespace forms
