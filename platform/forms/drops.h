#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace forms {

// The dropped file names in their order: for a `file:` URL with an empty host or
// "localhost", the local path with its bytes decoded; for any other URL, the URL's text,
// which no file check will take for a local file.
using DropNames = std::vector<std::string>;
using DropHandler = std::function<void(const DropNames&)>;
// Told of a drop of the program's own result, dragged from its preview.
using ResultDropHandler = std::function<void()>;

// Reads a text/uri-list (RFC 2483): one URL a line, "#" lines are comments.
DropNames NamesFromUriList(std::string_view uri_list);

// The names a drop offers, or none when it offers no text/uri-list.
DropNames NamesFromMimeData(const QMimeData& data);

namespace detail {

// The drag and drop steps of every control that accepts drops. A control without a
// handler still takes the drop, and does nothing with it, so the drop does not reach the
// control beneath. The program's own result, dragged from its preview, goes to
// `on_result` instead, and is not taken by a control without one.
void AcceptFileDrag(QDragEnterEvent* event);
void AcceptFileDragMove(QDragMoveEvent* event);
void DeliverFileDrop(QDropEvent* event, const DropHandler& handler,
                     const ResultDropHandler& on_result = {});

}  // namespace detail
}  // namespace forms
