#include <string>

#include "core/custom_size.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/tables.h"
#include "imaging/save_bitmap_as.h"
#include "platform/forms/message_box.h"
#include "platform/forms/off_thread.h"
#include "platform/forms/services.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/name_taken.h"
#include "window/flow.h"
#include "window/flow_messages.h"
#include "window/form1.h"

namespace window {

namespace {

// Far more than a second of drops can make; past it the name counts as taken.
constexpr int kMaxNumberedNames = 10000;

// Leaves path and folder empty; a caller that has them fills them in.
SaveReport Refusal(SaveReport::Outcome outcome, std::string reason) {
    SaveReport report;
    report.outcome = outcome;
    report.reason = std::move(reason);
    return report;
}

}  // namespace

void Form1::Command1_Click() {
    const forms::WorkQueue::InHand in_hand(work());
    // An opened picture has no size to be saved at until a target is chosen.
    if (WaitsForTarget()) {
        status_line().Show(messages::kChooseSizeFirst);
        forms::MsgBox(messages::kChooseSizeFirst, forms::MsgIcon::Warning);
        return;
    }
    (void)SaveCommand(NameOrigin::Typed);
}

SaveReport Form1::SaveCommand(NameOrigin origin) {
    const std::string base = FilingFolder();
    // A program left running past midnight needs the new day's folder; an installed copy
    // its picture folder too, which may have been removed, or could not be made at start-up.
    // The program's own folder is never made anew: a stick pulled out leaves its mount point.
    const std::string folder = core::DatedFolder(base, environment_.DateText());
    core::Status made = core::Status::Ok();
    if (!FolderExists(folder)) {
        made = filing_folder_.empty() ? kernel::MakeFolder(folder) : kernel::MakeFolders(folder);
        // And entered, as start-up enters it, so that re-saves land there too.
        if (made && !filing_folder_.empty())
            (void)kernel::EnterFolder(base);
    }

    if (core::Status named = core::CheckWriteName(Text1.Text(), FileExt); !named) {
        forms::MsgBox(named.reason(), forms::MsgIcon::Warning);
        return Told(Refusal(SaveReport::Outcome::NameRefused, named.reason()));
    }
    const std::string auto_name = Text1.Text();
    std::string taken = core::DatedTarget(base, environment_.DateText(), Text1.Text(), FileExt);
    // Told as the write's failure, with the reason the folder could not be made rather
    // than the missing folder the write would meet.
    if (!made) {
        forms::MsgBox(messages::SaveFailed(taken, made.reason()));
        SaveReport report = Refusal(SaveReport::Outcome::Failed, made.reason());
        report.path = taken;
        report.folder = base;
        return Told(std::move(report));
    }
    if (kernel::NameTaken(taken)) {
        bool free = false;
        if (origin == NameOrigin::Auto) {
            for (int n = 2; n <= kMaxNumberedNames && !free; ++n) {
                const std::string name = core::NumberedName(auto_name, n);
                taken = core::DatedTarget(base, environment_.DateText(), name, FileExt);
                if (!kernel::NameTaken(taken)) {
                    Text1.SetText(name);
                    free = true;
                }
            }
        }
        if (!free) {
            forms::MsgBox(core::kNameTakenMessage, forms::MsgIcon::Warning,
                          core::kNameTakenCaption);
            SaveReport report =
                Refusal(SaveReport::Outcome::NameTaken, std::string(core::kNameTakenMessage));
            report.path = taken;
            report.folder = base;
            return Told(std::move(report));
        }
    }

    // Built afresh, as every path is at the moment of its use. A name that appeared since
    // the test is not replaced: a typed one gets the warning the test gives; an automatic
    // one moves on to the next free number, as another copy of the program saving into
    // the same folder in the same second may have taken it.
    const std::string date = environment_.DateText();
    WriteTo to{core::DatedTarget(base, date, Text1.Text(), FileExt),
               kernel::Publish::NeverReplacing()};
    std::string numbered_name;
    if (origin == NameOrigin::Auto)
        to.publish = kernel::Publish::NumberingWhenTaken(
            [&, base, date](int n) {
                numbered_name = core::NumberedName(auto_name, n);
                return core::DatedTarget(base, date, numbered_name, FileExt);
            },
            kMaxNumberedNames);
    SaveReport report = WriteForSizeIndex(to);
    // The write asked for numbered names in turn and took the last one asked for.
    if (report.written() && report.path != to.path && !numbered_name.empty())
        Text1.SetText(numbered_name);
    report.folder = base;
    return Told(std::move(report));
}

SaveReport Form1::WriteForSizeIndex(const WriteTo& to) {
    if (SizeIndex >= core::kTargetCount)
        return Refusal(SaveReport::Outcome::SizeRefused, "Нет такой цели");
    const core::DropTarget& row = core::DropTargets[SizeIndex];
    switch (row.kind) {
        case core::TargetKind::Custom: {
            const core::Result<core::Box> box =
                core::ReadCustomSize(Text2[0].Text(), Text2[1].Text());
            if (!box) {
                forms::MsgBox(box.reason(), forms::MsgIcon::Warning);
                return Refusal(SaveReport::Outcome::SizeRefused, box.reason());
            }
            // Told apart from a failed write: the user can mend the size.
            if (const core::Result<core::Box> fit =
                    flow::CanvasFit(held_picture, box->width, box->height);
                !fit) {
                forms::MsgBox(fit.reason(), forms::MsgIcon::Warning);
                return Refusal(SaveReport::Outcome::SizeRefused, fit.reason());
            }
            return FormatFoto(box->width, box->height, to);
        }
        case core::TargetKind::KeepSize:
            if (std::optional<ahead::MadeOutput> made = TakeMadeOutput(std::nullopt, to.path))
                return WriteEncoded(made->file, Picture1.Picture(), to);
            if (core::Status full = HolderAtFullSize(); !full) {
                forms::MsgBox(messages::SaveFailed(to.path, full.reason()));
                SaveReport report = Refusal(SaveReport::Outcome::Failed, full.reason());
                report.path = to.path;
                return report;
            }
            return WriteImage(Picture1.Picture(), to);
        case core::TargetKind::FixedBox:
            return FormatFoto(row.box.width, row.box.height, to);
    }
    return Refusal(SaveReport::Outcome::SizeRefused, "Нет такой цели");
}

SaveReport Form1::WriteImage(gdi::HBITMAP image, const WriteTo& to) {
    // The image is the holder's picture or the canvas.
    const kernel::FileWrite write =
        forms::OffThread([&] { return SaveBitmapAs::WriteBitmapFile(image, to.path, to.publish); },
                         {&Picture1, &picBack});
    return Reported(write, image, to);
}

SaveReport Form1::WriteEncoded(codecs::EncodedFile& file, gdi::HBITMAP image, const WriteTo& to) {
    const kernel::FileWrite write = forms::OffThread(
        [&] { return SaveBitmapAs::PublishBitmapFile(file, to.path, to.publish); });
    return Reported(write, image, to);
}

SaveReport Form1::Reported(const kernel::FileWrite& write, gdi::HBITMAP image, const WriteTo& to) {
    SaveReport report;
    report.path = write.path;
    switch (write.end) {
        case kernel::FileWrite::End::Written: {
            report.outcome = SaveReport::Outcome::Written;
            last_written_ = write.identity;
            last_written_path_ = to.path;
            gdi::ConstBitmapView pixels;
            if (gdi::LookupBitmap(image, &pixels))
                report.size = {pixels.width, pixels.height};
            break;
        }
        case kernel::FileWrite::End::NameTaken:
            forms::MsgBox(core::kNameTakenMessage, forms::MsgIcon::Warning,
                          core::kNameTakenCaption);
            report.outcome = SaveReport::Outcome::NameTaken;
            report.reason = std::string(core::kNameTakenMessage);
            break;
        case kernel::FileWrite::End::Failed:
            forms::MsgBox(messages::SaveFailed(to.path, write.reason));
            report.outcome = SaveReport::Outcome::Failed;
            report.reason = write.reason;
            break;
    }
    return report;
}

// ShowSaved also keeps a copy, which ShowProgress brings back when its text is empty. The callback
// is optional and runs after the status line is set.
SaveReport Form1::Told(SaveReport report) {
    ShowSaved(report);
    if (on_saved)
        on_saved(report);
    return report;
}

core::Status Form1::HolderAtFullSize() {
    return forms::OffThread([this] { return held_picture.EnsureFullPixels(); }, {&Picture1});
}

// ChooseFilingFolder sets the field only when the program folder is not writable; empty therefore
// means the program folder.
std::string Form1::FilingFolder() const {
    return filing_folder_.empty() ? environment_.ProgramFolder() : filing_folder_;
}

}  // namespace window
