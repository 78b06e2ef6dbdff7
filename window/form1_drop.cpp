#include <string>

#include "core/aspect.h"
#include "core/auto_name.h"
#include "core/rounding.h"
#include "platform/codecs/codecs.h"
#include "platform/forms/message_box.h"
#include "platform/forms/services.h"
#include "window/colours.h"
#include "window/flow.h"
#include "window/flow_messages.h"
#include "window/form1.h"

namespace window {

void Form1::PicRaz_OLEDragDrop(std::int16_t Index, const forms::DropNames& names) {
    // Each early return ends the drop where it failed; what was done up to there stays.
    if (Index < 0 || Index >= core::kTargetCount)
        return;
    SizeIndex = std::uint8_t(Index);
    picMove.Cls();
    for (const std::string& name : names) {
        if (core::Status loaded = LoadIntoHolder(name); !loaded) {
            forms::MsgBox(loaded.reason(), forms::MsgIcon::Warning);
            return;
        }
    }
    if (core::Status drawn = AutoSizeFoto(picMove); !drawn) {
        forms::MsgBox(drawn.reason(), forms::MsgIcon::Warning);
        return;
    }
    if (Check1.Value() == 1) {
        Text1.SetText(core::AutoName(environment_.TimeOfDay()));
        if (SaveCommand() == FlowStep::End)
            return;
    }
    for (std::uint8_t i = 0; i < core::kTargetCount; ++i)
        PicRaz[i].SetBackColor(colours::kLightGreen);
    PicRaz[std::size_t(Index)].SetBackColor(colours::kLightRed);
}

void Form1::Label4_OLEDragDrop(std::int16_t Index, const forms::DropNames& names) {
    PicRaz_OLEDragDrop(Index, names);
}

core::Status Form1::LoadIntoHolder(const std::string& name) {
    const std::string label = flow::DropLabel(name);
    if (!flow::IsLocalName(name))
        return core::Fail(messages::CannotOpen(label, messages::kNotOnThisComputer));
    codecs::DecodeOptions options;
    options.background = colours::kLightCyan;
    core::Result<codecs::Picture> picture = codecs::DecodeFile(name, options);
    if (!picture)
        return core::Fail(messages::CannotOpen(label, picture.reason()));
    if (core::Status held = Picture1.SetPicture(std::move(picture.value())); !held)
        return core::Fail(messages::CannotOpen(label, held.reason()));
    return core::Status::Ok();
}

core::Status Form1::AutoSizeFoto(forms::PictureBox& f) {
    const core::Box source = flow::HolderSource(Picture1);
    const core::Result<core::Ratio> ratio =
        core::AspectRatio(float(source.width), float(source.height), forms::DecimalSeparator());
    if (!ratio)
        return ratio.error();
    const core::Result<core::PreviewPlacement> fit =
        core::PreviewFit(ratio->value, core::RoundHalfEven);
    if (!fit)
        return fit.error();
    if (core::Status placed = f.Place(f.x(), f.y(), fit->width, fit->height); !placed)
        return placed;
    if (core::Status left = f.SetLeft(fit->left); !left)
        return left;
    if (core::Status top = f.SetTop(fit->top); !top)
        return top;

    gdi::HDC preview = f.hDC();
    gdi::HDC holder = Picture1.hDC();
    flow::UseHalftone(preview);
    (void)gdi::StretchBlt(preview, 0, 0, core::RoundHalfEven(f.Width()),
                          core::RoundHalfEven(f.Height()), holder, 0, 0, source.width,
                          source.height, gdi::SRCCOPY);
    f.Refresh();
    return core::Status::Ok();
}

}  // namespace window
