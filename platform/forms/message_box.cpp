/*
 * Shows modal-like message boxes on nested event loops, or diverts them to a gathering or a
 * recorder. A plain message goes to the newest gathering if there is one, else to the recorder,
 * and reaches the screen only if neither stops it and boxes have not been ended. Questions skip
 * the gathering. ShowAndWait keeps the list of shown boxes, blocks input to other windows while
 * that list is not empty, and releases the waiting callbacks when it empties.
 */
#include "platform/forms/message_box.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/forms/message_dialog.h"

namespace forms {

namespace {

MessageBoxRecorder* g_recorder = nullptr;
bool g_ended = false;
MessageGathering* g_gathering = nullptr;

// The boxes shown, oldest first, and what waits for the last of them to close.
std::vector<QPointer<QDialog>> g_shown;
// Each callback is paired with a guarded pointer to its context, which turns null when the context
// is destroyed.
std::vector<std::pair<QPointer<QObject>, std::function<void()>>> g_when_closed;

bool IsUserInput(const QEvent& event) {
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::Close:
            // Only events from the window system count as input; a close or key event that the
            // program sends itself passes.
            return event.spontaneous();
        default:
            return false;
    }
}

// While a box is shown, the clicks, keys and close buttons of the other windows go nowhere,
// as a modal box would have it; drags and drops pass, which a modal box would refuse.
class OtherWindowsInputBlocker : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsUserInput(*event))
            return false;
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (!widget)
            return false;
        const QWidget* window = widget->window();
        for (const QPointer<QDialog>& box : g_shown)
            if (box && window == box.data())
                return false;
        // For a close event, ignoring it is what keeps the window open; returning true keeps the
        // event from the widget.
        event->ignore();
        return true;
    }
};

void RunWhenClosed() {
    // The list is emptied before anything is queued, so each callback is handed over once. Queued
    // calls run later from the event loop of the context's thread, and Qt drops them if the
    // context is destroyed first.
    auto waiting = std::exchange(g_when_closed, {});
    for (auto& [context, then] : waiting)
        if (context)
            QMetaObject::invokeMethod(context.data(), std::move(then), Qt::QueuedConnection);
}

// Shows the box and runs events until it is closed; its result.
int ShowAndWait(detail::MessageDialog& box) {
    static OtherWindowsInputBlocker blocker;
    // Boxes can nest, so the filter goes in with the first one and comes out when the list is
    // empty again.
    if (g_shown.empty())
        QCoreApplication::instance()->installEventFilter(&blocker);
    g_shown.emplace_back(&box);
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    box.raise();
    box.activateWindow();
    loop.exec();
    // Nested loops unwind from the inside: if box A opened first and B over it, closing A does not
    // return from A's wait until B's has ended. A therefore stays in the list until then.
    std::erase_if(g_shown, [&](const QPointer<QDialog>& shown) { return !shown || shown == &box; });
    if (g_shown.empty()) {
        QCoreApplication::instance()->removeEventFilter(&blocker);
        RunWhenClosed();
    }
    return box.result();
}

QWidget* BoxParent() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // A box over the newest one shown, or over the program's window when none is active.
    if (!g_shown.empty() && g_shown.back())
        return g_shown.back().data();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            return top;
    return nullptr;
}

}  // namespace

// Gatherings form a stack through previous_: with B made inside A, messages go to B until it ends
// and then to A again. They must end in the reverse order of their making.
MessageGathering::MessageGathering() : previous_(g_gathering) {
    g_gathering = this;
}
MessageGathering::~MessageGathering() {
    g_gathering = previous_;
}

MessageBoxRecorder::MessageBoxRecorder() : previous_(g_recorder) {
    g_recorder = this;
}
MessageBoxRecorder::~MessageBoxRecorder() {
    g_recorder = previous_;
}

void MsgBox(std::string_view text, MsgIcon icon, std::string_view caption) {
    if (g_gathering) {
        g_gathering->messages_.push_back({std::string(text), icon, std::string(caption)});
        return;
    }
    if (g_recorder) {
        g_recorder->calls_.push_back({std::string(text), icon, std::string(caption)});
        if (!g_recorder->showing_)
            return;
    }
    if (g_ended)
        return;
    detail::MessageDialog box(text, icon, caption, detail::MsgButtons::Ok, BoxParent());
    (void)ShowAndWait(box);
}

bool AskYesNo(std::string_view text, std::string_view caption) {
    if (g_recorder) {
        g_recorder->calls_.push_back(
            {std::string(text), MsgIcon::Warning, std::string(caption), true});
        if (!g_recorder->showing_)
            return g_recorder->answer_;
    }
    // The recorder comes before this test, so questions are still recorded after boxes have been
    // ended.
    if (g_ended)
        return false;
    detail::MessageDialog box(text, MsgIcon::Warning, caption, detail::MsgButtons::YesNo,
                              BoxParent());
    return ShowAndWait(box) == QDialog::Accepted;
}

bool MessageBoxShown() {
    return std::any_of(g_shown.begin(), g_shown.end(),
                       [](const QPointer<QDialog>& box) { return !box.isNull(); });
}

QDialog* ShownMessageBox() {
    for (auto box = g_shown.rbegin(); box != g_shown.rend(); ++box)
        if (*box)
            return box->data();
    return nullptr;
}

void WhenNoMessageBox(QObject* context, std::function<void()> then) {
    // Added to the list even when no box is shown, so earlier callbacks keep their place before it
    // and this one never runs inside the call.
    g_when_closed.emplace_back(context, std::move(then));
    if (!MessageBoxShown())
        RunWhenClosed();
}

void CloseMessageBoxes() {
    // Walks a copy, because handlers run by reject could change the list; a box destroyed
    // meanwhile reads as null.
    for (const QPointer<QDialog>& box : std::vector(g_shown))
        if (box)
            box->reject();
}

void SetMessageBoxesEnded(bool ended) {
    // Set before the boxes are closed, so the code that resumes after them cannot open another.
    g_ended = ended;
    if (ended)
        CloseMessageBoxes();
}

}  // namespace forms
