#include <string>

#include "core/paths.h"
#include "core/tables.h"
#include "imaging/save_bitmap_as.h"
#include "platform/forms/folders.h"
#include "platform/forms/message_box.h"
#include "platform/forms/services.h"
#include "window/form1.h"

namespace window {

void Form1::Form_Load() {
    SizeIndex = 0;
    Image2_Click(core::kStartFormatIndex);
    SaveBitmapAs::StartImaging(1);
    loaded_ = true;
    Show();
    forms::DoEvents();

    if (FolderExists(core::DatedFolder(environment_.ProgramFolder(), environment_.DateText())))
        return;
    // The date is read again, as for every use of the dated folder.
    const std::string folder =
        core::DatedFolder(environment_.ProgramFolder(), environment_.DateText());
    if (core::Status made = forms::MakeFolder(folder); !made) {
        // The program goes on without it: pictures are still written, only not filed.
        forms::MsgBox(made.reason() +
                          ".\nРисунки будут записываться, но не будут перекладываться в эту "
                          "папку.",
                      forms::MsgIcon::Warning);
    }
}

void Form1::Form_Unload() {
    if (!loaded_)
        return;
    loaded_ = false;
    SaveBitmapAs::StopImaging();
}

bool Form1::FolderExists(std::string strPathName) {
    // A failure to look for another reason than a missing path counts as "not there", so
    // that making the folder is tried and its failure is reported.
    const core::Result<bool> exists = forms::EntryExists(strPathName);
    return exists.ok() && exists.value();
}

}  // namespace window
