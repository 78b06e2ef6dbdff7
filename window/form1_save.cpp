#include <cerrno>
#include <string>

#include "core/custom_size.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/tables.h"
#include "imaging/save_bitmap_as.h"
#include "platform/forms/folders.h"
#include "platform/forms/message_box.h"
#include "platform/forms/services.h"
#include "platform/kernel/move_file.h"
#include "platform/shell/shell.h"
#include "window/flow.h"
#include "window/flow_messages.h"
#include "window/form1.h"

namespace window {

void Form1::Command1_Click() {
    (void)SaveCommand();
}

Form1::FlowStep Form1::SaveCommand() {
    // A program left running past midnight needs the new day's folder; a folder that
    // cannot be made is reported once, with where the picture stayed, after the write.
    std::string folder_failure;
    const std::string folder =
        core::DatedFolder(environment_.ProgramFolder(), environment_.DateText());
    if (!FolderExists(folder)) {
        if (core::Status made = forms::MakeFolder(folder); !made)
            folder_failure = made.reason();
    }

    const std::string taken = core::DatedTarget(environment_.ProgramFolder(),
                                                environment_.DateText(), Text1.Text(), FileExt);
    if (shell::PathFileExistsA(taken.c_str())) {
        forms::MsgBox(core::kNameTakenMessage, forms::MsgIcon::Warning, core::kNameTakenCaption);
        return FlowStep::GoOn;
    }

    const WriteEnd written = WriteForSizeIndex();
    if (written == WriteEnd::Stopped)
        return FlowStep::End;

    // The move follows a failed write too: it then finds no source, or an older file of
    // that name, as the move always did.
    const std::string source =
        core::MoveSource(environment_.ProgramFolder(), Text1.Text(), FileExt);
    const std::string dated_folder =
        core::DatedFolder(environment_.ProgramFolder(), environment_.DateText());
    const std::string target = dated_folder + "/" + core::WriteName(Text1.Text(), FileExt);
    const bool moved = kernel::MoveFileA(source.c_str(), target.c_str()) != 0;
    const int move_error = errno;
    if (!moved && written == WriteEnd::Written) {
        const std::string why = !folder_failure.empty()
                                    ? folder_failure
                                    : messages::MoveFailed(dated_folder, move_error);
        forms::MsgBox(
            messages::NotFiled(why, flow::InCurrentFolder(core::WriteName(Text1.Text(), FileExt))),
            forms::MsgIcon::Warning);
    }
    return FlowStep::GoOn;
}

Form1::WriteEnd Form1::WriteForSizeIndex() {
    if (SizeIndex >= core::kTargetCount)
        return WriteEnd::Stopped;
    const core::DropTarget& row = core::DropTargets[SizeIndex];
    switch (row.kind) {
        case core::TargetKind::Custom: {
            const core::Result<core::Box> box =
                core::ReadCustomSize(Text2[0].Text(), Text2[1].Text(), forms::DecimalSeparator());
            if (!box) {
                forms::MsgBox(box.reason(), forms::MsgIcon::Warning);
                return WriteEnd::Stopped;
            }
            // Told apart from a failed write: the user can mend the size.
            if (const core::Result<core::Box> fit =
                    flow::CanvasFit(Picture1, box->width, box->height);
                !fit) {
                forms::MsgBox(fit.reason(), forms::MsgIcon::Warning);
                return WriteEnd::Stopped;
            }
            return FormatFoto(box->width, box->height);
        }
        case core::TargetKind::KeepSize:
            if (!Picture1.EnsureFullPixels() ||
                !SaveBitmapAs::SaveBitmapFile(Picture1.Picture(),
                                              core::WriteName(Text1.Text(), FileExt))) {
                forms::MsgBox(core::kSaveFailureMessage);
                return WriteEnd::Failed;
            }
            return WriteEnd::Written;
        case core::TargetKind::FixedBox:
            return FormatFoto(row.box.width, row.box.height);
    }
    return WriteEnd::Stopped;
}

}  // namespace window
