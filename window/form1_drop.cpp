#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/auto_name.h"
#include "core/custom_size.h"
#include "core/fitting.h"
#include "core/paths.h"
#include "core/rounding.h"
#include "core/shrink_on_load.h"
#include "platform/codecs/codecs.h"
#include "platform/forms/message_box.h"
#include "platform/forms/off_thread.h"
#include "platform/forms/services.h"
#include "window/colours.h"
#include "window/convert_ahead.h"
#include "window/drop_report.h"
#include "window/flow.h"
#include "window/flow_messages.h"
#include "window/form1.h"

namespace window {

namespace {

// The conversions ahead of a batch for as long as it lives. Those still running when the
// batch ends early are waited for off the window's thread, and forgotten with what they
// wrote.
class AheadOfBatch {
public:
    AheadOfBatch(std::unique_ptr<ConvertAhead>& ahead,
                 std::optional<ahead::MadeOutput>& made_output, const forms::DropNames& names,
                 const dropped::DecodeFor& settings, std::optional<ahead::OutputFor> output)
        : ahead_(ahead), made_output_(made_output) {
        ahead_ = std::make_unique<ConvertAhead>(names, settings, std::move(output));
    }
    ~AheadOfBatch() {
        forms::RunOffThread([this] {
            ahead_.reset();
            made_output_.reset();
        });
    }
    AheadOfBatch(const AheadOfBatch&) = delete;
    AheadOfBatch& operator=(const AheadOfBatch&) = delete;

private:
    std::unique_ptr<ConvertAhead>& ahead_;
    std::optional<ahead::MadeOutput>& made_output_;
};

}  // namespace

void Form1::PicRaz_OLEDragDrop(std::int16_t Index, const forms::DropNames& dropped) {
    const forms::WorkQueue::InHand in_hand(work());
    if (Index < 0 || Index >= core::kTargetCount)
        return;
    // A folder gives its pictures; what it did not give is told at the end.
    std::vector<std::string> notes;
    const forms::DropNames names = flow::WithFolderPictures(dropped, notes);
    if (!dropped.empty() && names.empty()) {
        status_line().Show(notes.front());
        TellFolderNotes("", notes);
        return;
    }
    SizeIndex = std::uint8_t(Index);
    picMove.Cls();
    last_report_.reset();
    // With auto-save on, every file is converted in turn; otherwise the last readable one
    // is held. Files that cannot be read are skipped and named in one message at the end.
    const bool auto_save = Check1.Value() == 1;
    const std::optional<core::Box> output = PendingOutputBox(SizeIndex);
    std::vector<std::string> refusals;
    std::size_t written = 0;
    bool converted = false;
    if (names.empty()) {
        converted = PreviewAndSave(auto_save, "");
        if (converted && !auto_save)
            OfferFreeName("");
    } else if (auto_save) {
        // Several files tell what went wrong with each in one box at the end, and are
        // converted ahead of their turn while the one in hand is named and written.
        const bool several = names.size() > 1;
        std::optional<AheadOfBatch> ahead;
        if (several)
            ahead.emplace(ahead_, made_output_, names, DecodeSettings(output),
                          OutputSettings(SizeIndex));
        for (std::size_t i = 0; i < names.size() && !CloseRequested(); ++i) {
            batch_left_ = names.size() - i - 1;
            ShowProgress(drop_report::Progress(i, names.size(), flow::DropLabel(names[i])));
            std::optional<forms::MessageGathering> told;
            if (several)
                told.emplace();
            last_report_.reset();
            bool goes_on = true;
            if (core::Status loaded = LoadIntoHolder(names[i], output); !loaded) {
                refusals.push_back(
                    messages::CannotOpen(flow::DropLabel(names[i]), loaded.reason()));
            } else {
                Passed(DropPhase::Loaded);
                goes_on = PreviewAndSave(true, flow::DropLabel(names[i]));
                converted = converted || goes_on;
                written += last_report_ && last_report_->written();
            }
            if (told && !told->messages().empty()) {
                std::vector<std::string> texts;
                for (const forms::MessageBoxCall& message : told->messages())
                    texts.push_back(message.text);
                refusals.push_back(drop_report::AboutFile(flow::DropLabel(names[i]), texts));
            }
            // A save that stopped (a size that cannot be written) stops the rest too.
            if (!goes_on)
                break;
        }
    } else if (const std::optional<std::string> held = HoldLastReadable(names, output, refusals)) {
        converted = PreviewAndSave(false, flow::DropLabel(*held));
        if (converted)
            OfferFreeName(*held);
        written = names.size() - refusals.size();
    }
    batch_left_ = 0;
    ShowProgress("");
    // A window that is closing tells nothing more.
    if (CloseRequested())
        return;
    const std::string refused =
        drop_report::NotConverted(refusals, names.size() - written, names.size());
    if (!refused.empty() && !converted)
        status_line().Show(refused.substr(0, refused.find('\n')));
    TellFolderNotes(refused, notes);
    if (!converted)
        return;
    // A picture that waited for its target was replaced, or took this one; a drop none of
    // whose files reads leaves it waiting.
    waiting_for_target_.reset();
    MarkTarget(Index);
}

void Form1::TellFolderNotes(const std::string& refused, const std::vector<std::string>& notes) {
    std::string text = refused;
    for (const std::string& note : notes) {
        if (!text.empty())
            text += '\n';
        text += note;
    }
    if (!text.empty())
        forms::MsgBox(text, forms::MsgIcon::Warning);
}

void Form1::MarkTarget(int Index) {
    marked_target_ = Index >= 0 && Index < core::kTargetCount ? Index : -1;
    for (std::uint8_t i = 0; i < core::kTargetCount; ++i)
        PicRaz[i].SetBackColor(colours::kLightGreen);
    if (Index >= 0 && Index < core::kTargetCount)
        PicRaz[std::size_t(Index)].SetBackColor(colours::kLightRed);
}

void Form1::Label4_OLEDragDrop(std::int16_t Index, const forms::DropNames& names) {
    PicRaz_OLEDragDrop(Index, names);
}

std::optional<std::string> Form1::HoldLastReadable(const forms::DropNames& names,
                                                   std::optional<core::Box> output,
                                                   std::vector<std::string>& refusals) {
    // From the last back: the files before the one that reads are only looked at, by their
    // first bytes, so that those that are no picture are named too.
    for (std::size_t i = names.size(); i-- > 0;) {
        if (core::Status loaded = LoadIntoHolder(names[i], output); !loaded) {
            refusals.insert(refusals.begin(),
                            messages::CannotOpen(flow::DropLabel(names[i]), loaded.reason()));
            continue;
        }
        Passed(DropPhase::Loaded);
        std::vector<std::string> before;
        for (std::size_t j = 0; j < i; ++j)
            if (core::Status looked = LookAt(names[j]); !looked)
                before.push_back(messages::CannotOpen(flow::DropLabel(names[j]), looked.reason()));
        refusals.insert(refusals.begin(), before.begin(), before.end());
        // Nothing is saved yet: the status line says which picture waits, and how many of
        // the others were not taken.
        status_line().Show(drop_report::Held(flow::DropLabel(names[i]), Picture1.PictureWidth(),
                                             Picture1.PictureHeight(), names.size() - 1));
        return names[i];
    }
    return std::nullopt;
}

bool Form1::PreviewAndSave(bool auto_save, const std::string& file_label) {
    // A preview that cannot be drawn (no memory left for it) names the file it was for.
    if (core::Status drawn = AutoSizeFoto(picMove); !drawn) {
        forms::MsgBox(
            file_label.empty() ? drawn.reason() : messages::CannotOpen(file_label, drawn.reason()),
            forms::MsgIcon::Warning);
        return false;
    }
    Passed(DropPhase::Previewed);
    if (!auto_save)
        return true;
    Text1.SetText(core::AutoName(environment_.TimeOfDay()));
    const SaveReport saved = SaveCommand(NameOrigin::Auto);
    Passed(DropPhase::Saved);
    // A size that gives no picture ends the drop; a save that failed or met a taken name
    // was reported, and the drop goes on.
    return saved.outcome != SaveReport::Outcome::SizeRefused;
}

dropped::DecodeFor Form1::DecodeSettings(std::optional<core::Box> output, bool read_through) const {
    dropped::DecodeFor settings;
    settings.output = output;
    settings.output_margin = core::shrink::OutputMargin(FileExt);
    settings.screen_density = picMove.ScreenDensity();
    settings.read_through = read_through;
    return settings;
}

void Form1::ConvertAheadFor(std::int16_t Index, const forms::DropNames& names) {
    ahead_.reset();
    made_output_.reset();
    if (Index < 0 || Index >= core::kTargetCount || names.empty())
        return;
    ahead_ =
        std::make_unique<ConvertAhead>(names, DecodeSettings(PendingOutputBox(std::uint8_t(Index))),
                                       OutputSettings(std::uint8_t(Index)));
}

std::optional<ahead::OutputFor> Form1::OutputSettings(std::uint8_t index) const {
    if (index >= core::kTargetCount)
        return std::nullopt;
    const core::DropTarget& row = core::DropTargets[index];
    ahead::OutputFor output;
    switch (row.kind) {
        case core::TargetKind::FixedBox:
            output.box = row.box;
            break;
        case core::TargetKind::Custom: {
            const core::Result<core::Box> box =
                core::ReadCustomSize(Text2[0].Text(), Text2[1].Text());
            if (!box)
                return std::nullopt;
            output.box = box.value();
            break;
        }
        case core::TargetKind::KeepSize:
            break;
    }
    output.ending = std::string(FileExt);
    output.folder = core::DatedFolder(FilingFolder(), environment_.DateText());
    output.margin = core::shrink::OutputMargin(FileExt);
    output.canvas = picBack.BackColor();
    output.decimal_separator = forms::DecimalSeparator();
    return output;
}

std::optional<ahead::MadeOutput> Form1::TakeMadeOutput(std::optional<core::Box> box,
                                                       const std::string& path) {
    std::optional<ahead::MadeOutput> made = std::exchange(made_output_, std::nullopt);
    if (!made)
        return std::nullopt;
    const ahead::OutputFor& output = made->output;
    gdi::ConstBitmapView held;
    // Only while the holder has the pixels it was drawn from: a preview that needed more
    // has decoded the full size since.
    if (!gdi::LookupBitmap(Picture1.Picture(), &held) || held.width != made->source.width ||
        held.height != made->source.height)
        return std::nullopt;
    const std::size_t slash = path.rfind('/');
    if (output.box != box || output.ending != FileExt || slash == std::string::npos ||
        path.compare(0, slash, output.folder) != 0 || slash != output.folder.size() ||
        output.margin != core::shrink::OutputMargin(FileExt) ||
        output.canvas != picBack.BackColor() ||
        output.decimal_separator != forms::DecimalSeparator())
        return std::nullopt;
    return made;
}

core::Status Form1::LookAt(const std::string& name) {
    if (!flow::IsLocalName(name))
        return core::Fault(core::Failure::NotLocal);
    return forms::OffThread([&] { return codecs::CheckPictureHead(name); });
}

core::Status Form1::LoadIntoHolder(const std::string& name, std::optional<core::Box> output,
                                   bool read_through) {
    const dropped::DecodeFor settings = DecodeSettings(output, read_through);
    // Pixels that the held picture's kept file gives again go before the next picture
    // is taken, so that the two are not in memory together; a load that fails decodes them
    // back, and the holder has its picture as it was.
    const bool released = held_picture.ReleaseReducedPixels();
    made_output_.reset();
    std::optional<core::Result<dropped::Decoded>> decoded;
    std::optional<ahead::MadeOutput> made;
    if (ahead_) {
        if (std::optional<ConvertAhead::Taken> converted = ahead_->Take(name, settings)) {
            decoded.emplace(std::move(converted->decoded));
            made = std::move(converted->output);
        }
    }
    if (!decoded)
        decoded.emplace(forms::OffThread([&] { return dropped::Read(name, settings); }));
    if (!*decoded) {
        if (released)
            (void)forms::OffThread([&] { return held_picture.RestorePixels(); }, {&Picture1});
        if (ahead_)
            ahead_->HeldOnlyLatest();
        return decoded->error();
    }
    // The bytes stay with a picture held at a reduced scale, for a later use that needs
    // its full size.
    core::Status taken = held_picture.Hold(std::move((*decoded)->picture),
                                           std::move((*decoded)->bytes), (*decoded)->options);
    if (ahead_)
        ahead_->HeldOnlyLatest();
    if (!taken)
        return taken;
    if (made && made->file.ready()) {
        made_output_ = std::move(made);
    } else if (made) {
        // An output that could not be written ahead (a full disk) is written at its turn,
        // and the rest after it too, each onto the disk as the files before left it.
        forms::RunOffThread([this] { ahead_->StopOutputs(); });
    }
    // The picture that waited for its target, if any, is no longer the one held.
    waiting_for_target_.reset();
    return core::Status::Ok();
}

std::optional<core::Box> Form1::PendingOutputBox(std::uint8_t index) const {
    if (index >= core::kTargetCount)
        return std::nullopt;
    const core::DropTarget& row = core::DropTargets[index];
    switch (row.kind) {
        case core::TargetKind::FixedBox:
            return row.box;
        case core::TargetKind::Custom: {
            const core::Result<core::Box> box =
                core::ReadCustomSize(Text2[0].Text(), Text2[1].Text());
            return box ? box.value() : core::Box{0, 0};
        }
        case core::TargetKind::KeepSize:
            break;
    }
    return std::nullopt;
}

core::Status Form1::AutoSizeFoto(forms::PictureBox& f) {
    const core::Box source = held_picture.Source();
    const core::Result<core::Ratio> ratio =
        core::AspectRatio(float(source.width), float(source.height), forms::DecimalSeparator());
    if (!ratio)
        return ratio.error();
    const core::Result<core::PreviewPlacement> fit =
        core::PreviewFit(ratio->value, core::RoundHalfEven);
    if (!fit)
        return fit.error();
    if (core::Status placed = f.SetSize(fit->width, fit->height); !placed)
        return placed;
    if (core::Status left = f.SetLeft(fit->left); !left)
        return left;
    if (core::Status top = f.SetTop(fit->top); !top)
        return top;

    gdi::HDC preview = f.hDC();
    const int width = core::RoundHalfEven(f.Width());
    const int height = core::RoundHalfEven(f.Height());
    const double density = f.ScreenDensity();
    gdi::HDC holder = Picture1.hDC();
    forms::RunOffThread(
        [&] {
            // A picture held too small for this surface is decoded in full; failing that,
            // the preview is drawn from what is held.
            (void)held_picture.EnsurePixelsFor(int(std::ceil(fit->width * density)),
                                               int(std::ceil(fit->height * density)),
                                               core::shrink::kPreviewMargin);
            flow::UseHalftone(preview);
            (void)gdi::StretchBlt(preview, 0, 0, width, height, holder, 0, 0, source.width,
                                  source.height, gdi::SRCCOPY);
            // A dense screen shows the same preview at its own pixels.
            f.DrawForScreen(holder, source.width, source.height, density);
        },
        {&f, &Picture1});
    f.Refresh();
    return core::Status::Ok();
}

core::Status Form1::LoadDataIntoHolder(std::vector<std::uint8_t> bytes,
                                       std::optional<core::Box> output) {
    const dropped::DecodeFor settings = DecodeSettings(output);
    // As a dropped file is held: the reduced pixels of the picture before go first, and
    // come back when this one fails.
    const bool released = held_picture.ReleaseReducedPixels();
    made_output_.reset();
    core::Result<dropped::Decoded> decoded =
        forms::OffThread([&] { return dropped::DecodeData(std::move(bytes), settings); });
    if (!decoded) {
        if (released)
            (void)forms::OffThread([&] { return held_picture.RestorePixels(); }, {&Picture1});
        return decoded.error();
    }
    if (core::Status taken = held_picture.Hold(std::move(decoded->picture),
                                               std::move(decoded->bytes), decoded->options);
        !taken)
        return taken;
    waiting_for_target_.reset();
    return core::Status::Ok();
}

}  // namespace window
