#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/messages.h"

namespace forms {

enum class MsgIcon { None, Warning };

struct MessageBoxCall {
    std::string text;
    MsgIcon icon = MsgIcon::None;
    std::string caption;
    friend bool operator==(const MessageBoxCall&, const MessageBoxCall&) = default;
};

// Shows a modal box with the text and an OK button, and waits until it is closed. Line
// breaks in `text` are "\n".
void MsgBox(std::string_view text, MsgIcon icon = MsgIcon::None,
            std::string_view caption = core::kProgramTitle);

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

private:
    friend void MsgBox(std::string_view, MsgIcon, std::string_view);
    std::vector<MessageBoxCall> calls_;
    MessageBoxRecorder* previous_ = nullptr;
};

// While one lives, message boxes are gathered here, neither shown nor recorded, so that work
// on several files can tell all of it in one box at its end. The newest gathering gets them.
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
