/*
 * Takes files or a picture from the clipboard into the same flow as drops and opened files. Files
 * go on at once to DropOnMarkedTarget, while picture data is queued as a job that loads, previews
 * and, if automatic saving is on, saves it.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/clipboard.h"
#include "platform/forms/message_box.h"
#include "window/flow_messages.h"
#include "window/form1.h"
#include "window/transfer_report.h"

namespace window {

void Form1::Paste_Click() {
    forms::ClipboardContent content = forms::ReadClipboard();
    // Files win when the clipboard offers both.
    if (!content.files.empty())
        DropOnMarkedTarget(std::move(content.files));
    else if (!content.picture.empty())
        TakePictureData(std::move(content.picture));
    else
        status_line().Show(content.too_large ? transfer_report::PastedTooLarge()
                                             : transfer_report::NothingToPaste());
}

void Form1::TakePictureData(std::vector<std::uint8_t> bytes) {
    // The marked target is read when the job runs, so a mark changed while it waits in the queue
    // counts.
    work().Post([this, picture = std::move(bytes)]() mutable {
        const forms::WorkQueue::InHand in_hand(work());
        // Like a drop on the marked target, or, with none, like a file opened from the
        // desktop; either way there is no file, so the name is an auto-name.
        const int target = marked_target_;
        // Set before loading, because PendingOutputBox uses it to choose the size to decode for.
        if (target >= 0)
            SizeIndex = std::uint8_t(target);
        waiting_for_target_.reset();
        picMove.Cls();
        last_report_.reset();
        const std::string label(transfer_report::kPastedPicture);
        if (core::Status loaded =
                LoadDataIntoHolder(std::move(picture), PendingOutputBox(SizeIndex));
            !loaded) {
            const std::string refusal = messages::CannotOpen(label, loaded.reason());
            status_line().Show(refusal);
            forms::MsgBox(refusal, forms::MsgIcon::Warning);
            return;
        }
        Passed(DropPhase::Loaded);
        if (target < 0) {
            if (PreviewAndSave(false, label))
                WaitForTarget("");
            return;
        }
        const bool auto_save = Check1.Value() == 1;
        // The target is marked only after the preview, and the save if asked for, succeeded.
        if (!PreviewAndSave(auto_save, label))
            return;
        if (!auto_save)
            OfferFreeName("");
        MarkTarget(target);
    });
}

}  // namespace window
