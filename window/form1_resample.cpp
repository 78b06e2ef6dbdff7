#include <optional>
#include <string>
#include <utility>

#include "core/rounding.h"
#include "core/shrink_on_load.h"
#include "platform/forms/message_box.h"
#include "platform/forms/off_thread.h"
#include "window/flow.h"
#include "window/flow_messages.h"
#include "window/form1.h"

namespace window {

SaveReport Form1::FormatFoto(const std::int32_t& W, const std::int32_t& H, const WriteTo& to) {
    auto failed = [&to](std::string reason) {
        forms::MsgBox(messages::SaveFailed(to.path, reason));
        SaveReport report;
        report.path = to.path;
        report.reason = std::move(reason);
        return report;
    };
    // The canvas takes its size in one step: setting each side in turn, as the fit reads,
    // would allocate a bitmap for every intermediate size, and one of those may be past
    // the limits where the final size is not.
    // The canvas as drawn ahead, and its file, which only takes its name.
    if (std::optional<ahead::MadeOutput> made = TakeMadeOutput(core::Box{W, H}, to.path);
        made && made->drawing && picBack.TakeDrawing(std::move(*made->drawing))) {
        picBack.Refresh();
        return WriteEncoded(made->file, picBack.Image(), to);
    }
    const core::Result<core::Box> fit = flow::CanvasFit(held_picture, W, H);
    if (!fit)
        return failed(fit.reason());
    if (core::Status placed = picBack.SetSize(fit->width, fit->height); !placed)
        return failed(placed.reason());
    picBack.Cls();
    gdi::HDC canvas = picBack.hDC();
    gdi::HDC holder = Picture1.hDC();
    if (!canvas || !holder)
        return failed("нет поверхности для рисования");
    const int width = core::RoundHalfEven(picBack.Width());
    const int height = core::RoundHalfEven(picBack.Height());
    const core::Box source = held_picture.Source();
    forms::RunOffThread(
        [&] {
            // A picture held too small for this box is decoded in full; failing that, it
            // is drawn from what is held, which still gives the output its size.
            (void)held_picture.EnsurePixelsFor(fit->width, fit->height,
                                               core::shrink::OutputMargin(FileExt));
            flow::UseHalftone(canvas);
            (void)gdi::StretchBlt(canvas, 0, 0, width, height, holder, 0, 0, source.width,
                                  source.height, gdi::SRCCOPY);
        },
        {&picBack, &Picture1});
    picBack.Refresh();
    return WriteImage(picBack.Image(), to);
}

}  // namespace window
