/*
 * Rechecks the recorded path of the last write at each request, so a copy starts only while that
 * name is still taken.
 */
#include <string>

#include "platform/forms/clipboard.h"
#include "platform/kernel/name_taken.h"
#include "window/form1.h"
#include "window/transfer_report.h"
#include "window/written_picture.h"

namespace window {

std::string Form1::LastWrittenFile() const {
    if (last_written_path_.empty() || !kernel::NameTaken(last_written_path_))
        return {};
    return last_written_path_;
}

void Form1::Copy_Click() {
    const std::string file = LastWrittenFile();
    if (file.empty()) {
        // The member, not `file`, which is empty here: it still holds the path when a written
        // picture has since gone.
        status_line().Show(transfer_report::NothingToCopy(last_written_path_));
        return;
    }
    forms::CopyPictureFile(file, WrittenPictureBytes());
    // Filled only to word the status line; no save happens and on_saved is not called.
    SaveReport shown;
    shown.path = file;
    shown.folder = FilingFolder();
    status_line().Show(transfer_report::Copied(ShownPath(shown)));
}

}  // namespace window
