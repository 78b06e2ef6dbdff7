#include <filesystem>
#include <string>
#include <vector>

#include "core/picture_names.h"
#include "platform/forms/file_dialog.h"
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

void Form1::Open_Click() {
    // Drops that come while the dialog is open wait for it.
    const forms::WorkQueue::InHand in_hand(work());
    std::filesystem::path folder =
        open_folder_.empty() ? environment_.PicturesFolder() : open_folder_;
    // A folder that is not there (the picture folder not made yet, the last one removed)
    // would open the dialog at its parent with its name typed in, as a file to open.
    while (folder.has_relative_path() && !FolderExists(folder.string()))
        folder = folder.parent_path();
    forms::DropNames chosen = forms::ChooseFilesToOpen(&widget(), "Открыть рисунки",
                                                       core::kPictureEndings, folder.string());
    if (chosen.empty())
        return;
    open_folder_ = std::filesystem::path(chosen.front()).parent_path().string();
    DropOnMarkedTarget(std::move(chosen));
}

void Form1::DropOnMarkedTarget(forms::DropNames names) {
    if (marked_target_ >= 0)
        QueueDrop(std::int16_t(marked_target_), std::move(names));
    else
        OpenFiles(std::move(names));
}

}  // namespace window
