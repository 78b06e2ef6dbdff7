#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <memory>
#include <string_view>

#include "platform/forms/message_box.h"

namespace forms::detail {

enum class MsgButtons { Ok, YesNo };

// A message box that fits the available area of its screen, however long its text: at most
// the first lines of a long list are shown, then "…и ещё N" and the whole text in a
// scrollable area that can be selected and copied; a word too long for a line (a file name
// without blanks) is shortened in its middle. Accepted by "OK" or "Да", rejected by "Нет"
// and by closing it.
class MessageDialog : public QDialog {
public:
    MessageDialog(std::string_view text, MsgIcon icon, std::string_view caption, MsgButtons buttons,
                  QWidget* parent);
    ~MessageDialog() override;

    // What the box shows above its buttons, and the whole text below it; null when the
    // whole text is shown above.
    const QLabel& shown() const { return shown_; }
    const QPlainTextEdit* details() const { return details_.get(); }
    // Puts the whole text on the clipboard, as the box's copy button does.
    void CopyText() const;

private:
    QString text_;
    // The layout first, so that it outlives what it lays out; the column inside it after
    // it, so that it leaves it before it ends.
    QHBoxLayout row_;
    QVBoxLayout column_;
    QLabel icon_;
    QLabel shown_;
    std::unique_ptr<QPlainTextEdit> details_;
    QDialogButtonBox buttons_;
};

}  // namespace forms::detail
