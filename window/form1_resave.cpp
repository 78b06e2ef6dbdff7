#include <string>

#include "core/messages.h"
#include "core/paths.h"
#include "core/tables.h"
#include "imaging/save_bitmap_as.h"
#include "platform/forms/message_box.h"
#include "window/form1.h"

namespace window {

void Form1::PicRaz_MouseDown(std::int16_t Index) {
    if (Index < 0 || Index >= core::kTargetCount)
        return;
    const core::DropTarget& row = core::DropTargets[std::size_t(Index)];
    if (row.kind == core::TargetKind::FixedBox) {
        (void)FormatFoto(row.box.width, row.box.height);
        return;
    }
    // The custom target writes the canvas as the last resampling left it; its two size
    // fields are not read.
    const bool full = row.kind == core::TargetKind::Custom || Picture1.EnsureFullPixels();
    const gdi::HBITMAP image =
        row.kind == core::TargetKind::Custom ? picBack.Image() : Picture1.Picture();
    if (!full || !SaveBitmapAs::SaveBitmapFile(image, core::WriteName(Text1.Text(), FileExt)))
        forms::MsgBox(core::kSaveFailureMessage);
}

}  // namespace window
