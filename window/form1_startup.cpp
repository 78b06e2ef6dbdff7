#include <optional>
#include <string>

#include "core/paths.h"
#include "core/tables.h"
#include "imaging/save_bitmap_as.h"
#include "platform/forms/message_box.h"
#include "platform/forms/services.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/name_taken.h"
#include "window/convert_ahead.h"
#include "window/flow_messages.h"
#include "window/form1.h"

namespace window {

namespace {

// The folder under the user's picture folder that an installed copy files pictures in.
constexpr std::string_view kOwnPictureFolder = "Ужимчик";

}  // namespace

void Form1::Form_Load() {
    SizeIndex = 0;
    Image2_Click(core::kStartFormatIndex);
    SaveBitmapAs::StartImaging(1);
    loaded_ = true;
    Show();
    forms::DoEvents();

    // One warning at most: without a folder for the pictures there is no dated folder.
    if (!ChooseFilingFolder())
        return;
    if (const std::optional<std::string> dated = MakeDatedFolder())
        ShowFilingFolder(*dated);
}

std::optional<std::string> Form1::MakeDatedFolder() {
    const std::string tested = core::DatedFolder(FilingFolder(), environment_.DateText());
    if (FolderExists(tested)) {
        // Counted as there, as the test says; but a plain file of that name would make
        // every save fail, so the user hears of it now.
        if (!kernel::IsFolder(tested)) {
            forms::MsgBox(messages::DatedFolderIsAFile(tested), forms::MsgIcon::Warning);
            return std::nullopt;
        }
        // What a copy killed while writing left; none that still runs is writing it.
        (void)kernel::RemoveStaleTemporaries(tested);
        return tested;
    }
    // The date is read again, as for every use of the dated folder.
    const std::string folder = core::DatedFolder(FilingFolder(), environment_.DateText());
    if (core::Status made = kernel::MakeFolder(folder); !made) {
        forms::MsgBox(messages::NoFolderForPictures(made.reason()), forms::MsgIcon::Warning);
        return std::nullopt;
    }
    return folder;
}

bool Form1::ChooseFilingFolder() {
    // A copy run where it was built or carried files beside itself while it can write
    // there. An installed copy's folder holds programs, even when it can be written (root,
    // a prefix in the home folder), so its pictures go to the user's picture folder, and
    // re-saves with them.
    if (!environment_.Installed() && kernel::FolderWritable(environment_.ProgramFolder()))
        return true;
    const std::string pictures =
        environment_.PicturesFolder() + "/" + std::string(kOwnPictureFolder);
    filing_folder_ = pictures;
    if (core::Status made = kernel::MakeFolders(pictures); !made) {
        forms::MsgBox(messages::NoFolderForPictures(made.reason()), forms::MsgIcon::Warning);
        return false;
    }
    if (core::Status entered = kernel::EnterFolder(pictures); !entered) {
        forms::MsgBox(entered.reason(), forms::MsgIcon::Warning);
        return false;
    }
    return true;
}

bool Form1::Form_QueryUnload() {
    const std::size_t waiting = FilesWaiting();
    if (waiting == 0)
        return false;
    return !forms::AskYesNo(messages::StopWithFilesLeft(waiting));
}

std::size_t Form1::FilesWaiting() const {
    return batch_left_ + work().WaitingFiles();
}

void Form1::Form_Unload() {
    // Conversions still running ahead end before the codecs they use, and what they wrote
    // without a name goes.
    ahead_.reset();
    made_output_.reset();
    if (!loaded_)
        return;
    loaded_ = false;
    SaveBitmapAs::StopImaging();
}

bool Form1::FolderExists(std::string strPathName) {
    // A name that cannot be looked at counts as "not there", so that making the folder is
    // tried and its failure is reported.
    return kernel::NameTaken(strPathName);
}

}  // namespace window
