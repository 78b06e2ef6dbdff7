/*
 * Sends each message to the first of three places that exists: the current gathering, the current
 * recorder, or a modal box on the screen. Gatherings and recorders each form a chain: a new one
 * saves the current pointer and its destructor puts that back, so they must be destroyed in the
 * reverse order of their making.
 */
#include "platform/forms/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/forms/qt_convert.h"

namespace forms {

namespace {
MessageBoxRecorder* g_recorder = nullptr;
MessageGathering* g_gathering = nullptr;
}  // namespace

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
        return;
    }
    QMessageBox box(icon == MsgIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    detail::Qs(caption), detail::Qs(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    // Keeps Qt from reading text that looks like markup as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace forms
