#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/messages.h"

class QDialog;
class QObject;

namespace forms {

enum class MsgIcon { None, Warning };

struct MessageBoxCall {
    std::string text;
    MsgIcon icon = MsgIcon::None;
    std::string caption;
    bool question = false;  // asked with "Да" and "Нет"
    friend bool operator==(const MessageBoxCall&, const MessageBoxCall&) = default;
};

// Shows a box with the text and an OK button, and waits until it is closed. Line breaks in
// `text` are "\n". While a box is shown the other windows take no clicks or keys, but
// files dropped on them are taken, and the work they start waits until no box is shown.
void MsgBox(std::string_view text, MsgIcon icon = MsgIcon::None,
            std::string_view caption = core::kProgramTitle);
// Asks with "Да" and "Нет" as MsgBox tells, and waits for the answer: true for "Да". A box
// closed without an answer says no.
bool AskYesNo(std::string_view text, std::string_view caption = core::kProgramTitle);

// Whether a box is shown now.
bool MessageBoxShown();
// The newest box shown, or null.
QDialog* ShownMessageBox();
// Runs `then` on the thread of `context`, once no box is shown (soon, when none is), unless
// `context` is gone by then.
void WhenNoMessageBox(QObject* context, std::function<void()> then);
// Closes every box shown, as its window's close button would: a question says no.
void CloseMessageBoxes();
// With `ended`, closes every box shown and from then on shows none (a question says no),
// for a program that is ending; without, shows them again.
void SetMessageBoxesEnded(bool ended);

// While one lives, message boxes are recorded here instead of shown, so a test never
// blocks on one. Not nestable: the newest recorder gets the calls.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<MessageBoxCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // The answer each question gets; "Да" at first.
    void set_answer(bool yes) { answer_ = yes; }
    // Whether each box is also shown, and waited for as the program waits; a question then
    // gets the answer given in its box.
    void set_showing(bool showing) { showing_ = showing; }

private:
    friend void MsgBox(std::string_view, MsgIcon, std::string_view);
    friend bool AskYesNo(std::string_view, std::string_view);
    std::vector<MessageBoxCall> calls_;
    bool answer_ = true;
    bool showing_ = false;
    MessageBoxRecorder* previous_ = nullptr;
};

// While one lives, message boxes are gathered here, neither shown nor recorded, so that work
// on several files can tell all of it in one box at its end. The newest gathering gets them.
// Questions are not gathered: they are asked.
class MessageGathering {
public:
    MessageGathering();
    ~MessageGathering();
    MessageGathering(const MessageGathering&) = delete;
    MessageGathering& operator=(const MessageGathering&) = delete;

    const std::vector<MessageBoxCall>& messages() const { return messages_; }

private:
    friend void MsgBox(std::string_view, MsgIcon, std::string_view);
    std::vector<MessageBoxCall> messages_;
    MessageGathering* previous_ = nullptr;
};

}  // namespace forms
