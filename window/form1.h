#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/tables.h"
#include "platform/codecs/codecs.h"
#include "platform/forms/check_box.h"
#include "platform/forms/command_button.h"
#include "platform/forms/drops.h"
#include "platform/forms/environment.h"
#include "platform/forms/frame.h"
#include "platform/forms/image.h"
#include "platform/forms/label.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/shape.h"
#include "platform/forms/text_box.h"
#include "platform/forms/window.h"

namespace window {

// The program's home page, shown by the about box and opened by the Home command.
inline constexpr std::string_view kHomePageAddress = "https://example.org/uzhimchik/";

// The client area of the main window, below the menu bar.
inline constexpr int kClientWidth = 613;
inline constexpr int kClientHeight = 449;

// The main window: every control, the conversion state, and one handler per control event.
// Controls are public so that the handlers read as plain steps on named controls.
class Form1 : public forms::Window {
public:
    // `environment` gives the program folder, the date and the clock; it must outlive the
    // window.
    explicit Form1(const forms::Environment& environment = SystemEnvironment());
    ~Form1() override;

    // Start-up: state, format choice, imaging, showing the window, the dated folder.
    void Form_Load();
    // Shut-down, when the window closes, or when a window that was loaded is destroyed
    // without closing; runs once per start-up.
    void Form_Unload();
    // True when an entry of that name exists, a plain file included.
    bool FolderExists(std::string strPathName);

    void Image2_Click(std::int16_t Index);
    void Check1_Click();
    void help_Click();
    void proga_Click();
    void Home_Click();

    // The flow: drops, the save command, re-saving by a press on a target, and the two
    // drawing methods. Virtual so a test can watch the wiring of the events.
    virtual void PicRaz_OLEDragDrop(std::int16_t Index, const forms::DropNames& names);
    virtual void Label4_OLEDragDrop(std::int16_t Index, const forms::DropNames& names);
    virtual void PicRaz_MouseDown(std::int16_t Index);
    virtual void Command1_Click();
    // Loads files handed over by the desktop as a drop with auto-save off loads them, on no
    // target: each unreadable one is reported, the last readable one is previewed and held
    // for the save button or a press on a target. No target is marked.
    void OpenFiles(const forms::DropNames& names);

    // Whether the operation that ran a step goes on after it.
    enum class FlowStep { GoOn, End };
    // How a write ended. Failed: the save-failure message was shown and the caller goes
    // on; Stopped: nothing was written, a message said why, and the caller ends there.
    enum class WriteEnd { Written, Failed, Stopped };

    // The save command's routine, which a drop runs directly: makes today's dated folder
    // when missing, refuses a name taken there, writes the picture for the row SizeIndex
    // names and moves it into the dated folder. End when it stopped before the move.
    [[nodiscard]] FlowStep SaveCommand();
    // Fits the preview surface `f` to the holder's picture and draws the preview on it.
    [[nodiscard]] core::Status AutoSizeFoto(forms::PictureBox& f);
    // Resamples the holder into the canvas for the box W × H and writes the canvas.
    [[nodiscard]] WriteEnd FormatFoto(const std::int32_t& W, const std::int32_t& H);

    const forms::Environment& environment() const { return environment_; }

    // The points a drop passes: its files loaded, its preview drawn, its auto-save done.
    enum class DropPhase { Loaded, Previewed, Saved };
    // Told of each point a drop passes, so a benchmark can time the steps of the real
    // handler; null in the program.
    std::function<void(DropPhase)> on_drop_phase;

    // The conversion state: the target of the last drop and the chosen extension.
    core::ConverterState state;
    std::uint8_t& SizeIndex = state.SizeIndex;
    std::string_view& FileExt = state.FileExt;

    forms::Shape Shape1;
    std::array<forms::Label, 3> Label1;
    std::array<forms::PictureBox, core::kTargetCount> PicRaz;
    std::array<forms::Label, core::kTargetCount> Label4;
    std::array<forms::Label, 2> Label7;
    std::array<forms::TextBox, 2> Text2;
    forms::PictureBox picMove;
    forms::PictureBox Picture2;
    forms::Label Label2;
    forms::CommandButton Command1;
    forms::TextBox Text1;
    forms::CheckBox Check1;
    forms::Frame Frame1;
    std::array<forms::Image, core::kFormatCount> Image2;
    std::array<forms::Shape, core::kFormatCount> Shape9;
    forms::Label Label8;
    forms::PictureBox Picture1;
    forms::PictureBox picBack;

    QAction* help = nullptr;
    QAction* proga = nullptr;
    QAction* Home = nullptr;

private:
    static const forms::Environment& SystemEnvironment();
    void BuildLayout();
    void SetTabOrder();
    void WireEvents();
    // Loads one dropped file into the holder, decoded for the preview and an output for
    // the box `output` (nothing: the full size), or at the smallest scale when it is only
    // read through; the reason names the file for the user.
    core::Status LoadIntoHolder(const std::string& name, std::optional<core::Box> output,
                                bool read_through);
    // The box that the save of this drop fits the picture into: the box of the row
    // SizeIndex names, the custom size as typed (none that reads: the preview's alone, as
    // a box of 0 × 0), or nothing for the picture's own size.
    std::optional<core::Box> PendingOutputBox() const;
    void Passed(DropPhase phase) const {
        if (on_drop_phase)
            on_drop_phase(phase);
    }
    // Writes the picture for the row SizeIndex names under the write name.
    [[nodiscard]] WriteEnd WriteForSizeIndex();

    const forms::Environment& environment_;
    bool loaded_ = false;
};

}  // namespace window
