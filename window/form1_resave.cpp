#include <string>

#include "core/messages.h"
#include "core/paths.h"
#include "core/tables.h"
#include "platform/forms/message_box.h"
#include "platform/kernel/name_taken.h"
#include "window/flow.h"
#include "window/flow_messages.h"
#include "window/form1.h"

namespace window {

void Form1::PicRaz_MouseDown(std::int16_t Index) {
    const forms::WorkQueue::InHand in_hand(work());
    // An opened picture has no target yet: the first press chooses it, as a drop would.
    if (WaitsForTarget()) {
        (void)DropWaitingPicture(Index);
        return;
    }
    (void)Resave(Index);
}

SaveReport Form1::Resave(std::int16_t Index) {
    SaveReport report;
    report.resave = true;
    report.folder = FilingFolder();
    if (Index < 0 || Index >= core::kTargetCount) {
        report.outcome = SaveReport::Outcome::SizeRefused;
        report.reason = "Нет такой цели";
        return Told(std::move(report));
    }
    if (core::Status named = core::CheckWriteName(Text1.Text(), FileExt); !named) {
        forms::MsgBox(named.reason(), forms::MsgIcon::Warning);
        report.outcome = SaveReport::Outcome::NameRefused;
        report.reason = named.reason();
        return Told(std::move(report));
    }
    // Pressing one target after another to try sizes replaces this run's own file; a file
    // that was there before, or that another program made, is never replaced.
    WriteTo to{flow::InCurrentFolder(core::WriteName(Text1.Text(), FileExt)),
               kernel::Publish::NeverReplacing()};
    if (const auto own = resaved_.find(to.path); own != resaved_.end())
        to.publish = kernel::Publish::ReplacingOnly(own->second);
    // Told before any work: the write itself refuses such a name again, should one appear
    // meanwhile.
    if (const std::optional<kernel::FileIdentity> there = kernel::EntryAt(to.path);
        there && (to.publish.rule != kernel::Publish::Rule::ReplaceOwn ||
                  !kernel::StillTheFile(to.publish.own, *there))) {
        forms::MsgBox(core::kNameTakenMessage, forms::MsgIcon::Warning, core::kNameTakenCaption);
        report.outcome = SaveReport::Outcome::NameTaken;
        report.path = to.path;
        report.reason = std::string(core::kNameTakenMessage);
        return Told(std::move(report));
    }

    const core::DropTarget& row = core::DropTargets[std::size_t(Index)];
    SaveReport written;
    if (row.kind == core::TargetKind::FixedBox) {
        written = FormatFoto(row.box.width, row.box.height, to);
    } else if (row.kind == core::TargetKind::Custom) {
        // The canvas as the last resampling left it; the two size fields are not read.
        written = WriteImage(picBack.Image(), to);
    } else if (core::Status full = HolderAtFullSize(); !full) {
        forms::MsgBox(messages::SaveFailed(to.path, full.reason()));
        written.path = to.path;
        written.reason = full.reason();
    } else {
        written = WriteImage(Picture1.Picture(), to);
    }
    written.resave = true;
    written.folder = report.folder;
    if (written.written())
        resaved_[to.path] = last_written_;
    return Told(std::move(written));
}

}  // namespace window
