#include <string>
#include <vector>

#include "platform/forms/message_box.h"
#include "window/drop_report.h"
#include "window/flow.h"
#include "window/form1.h"

namespace window {

void Form1::OpenFiles(forms::DropNames names) {
    const std::size_t files = names.size();
    work().Post(
        [this, opened = std::move(names)] {
            const forms::WorkQueue::InHand in_hand(work());
            picMove.Cls();
            // Decoded for the target the save button writes, as a drop's files are; a later use
            // that needs more decodes the full picture from the held bytes.
            std::vector<std::string> notes;
            const forms::DropNames pictures = flow::WithFolderPictures(opened, notes);
            std::vector<std::string> refusals;
            const std::optional<std::string> held =
                HoldLastReadable(pictures, PendingOutputBox(SizeIndex), refusals);
            if (held && PreviewAndSave(false, flow::DropLabel(*held)))
                WaitForTarget(*held);
            TellFolderNotes(drop_report::NotConverted(refusals, pictures.size()), notes);
        },
        files);
}

}  // namespace window
