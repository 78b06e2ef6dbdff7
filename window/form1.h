#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
#include "platform/kernel/file_write.h"
#include "window/dropped_file.h"
#include "window/held_picture.h"
#include "window/output_ahead.h"
#include "window/save_report.h"

namespace window {

class ConvertAhead;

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
    // A close of the window while files wait for their turn asks whether to stop; true
    // cancels the close. With nothing waiting the window closes at once.
    bool Form_QueryUnload();
    // How many files wait: those of the drop in hand not yet begun, and those of the drops
    // queued behind it.
    std::size_t FilesWaiting() const;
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
    // Asks for pictures with the desktop's file dialog and drops the chosen ones on the
    // marked target, or, with none marked, holds them as OpenFiles does.
    void Open_Click();
    // Takes what the clipboard holds: files (as file managers copy them) are dropped on the
    // marked target or held as OpenFiles holds them; picture data (a screenshot) is loaded
    // as a picture without a file, and saved at the marked target under an auto-name, or
    // held for a target. The status line says why when there is nothing to take.
    void Paste_Click();
    // Puts the last picture written (by a save or a re-save) on the clipboard, as a file
    // and as picture data; the status line says what was copied, or why nothing was.
    void Copy_Click();
    // The last picture written, while it is still there; empty otherwise.
    std::string LastWrittenFile() const;

    // The flow: drops, the save command, re-saving by a press on a target, and the two
    // drawing methods. Virtual so a test can watch the wiring of the events.
    // A dropped folder gives its pictures, in name order, one level deep.
    virtual void PicRaz_OLEDragDrop(std::int16_t Index, const forms::DropNames& dropped);
    virtual void Label4_OLEDragDrop(std::int16_t Index, const forms::DropNames& names);
    virtual void PicRaz_MouseDown(std::int16_t Index);
    virtual void Command1_Click();
    // Queues files handed over by the desktop, to be loaded as a drop with auto-save off
    // loads them, but on no target: the last readable one is previewed and waits for its
    // target, those after it that cannot be read are reported, and no target is marked.
    // The first press on a target then does what dropping the file there does; the save
    // button asks for a target first.
    void OpenFiles(forms::DropNames names);
    // Whether the holder's picture waits for the press that chooses its target.
    bool WaitsForTarget() const { return waiting_for_target_.has_value(); }

    // Where the name of a save came from: a typed name that is taken gets the warning; a
    // taken auto-name becomes the next free one, "N-2", "N-3", ...
    enum class NameOrigin { Typed, Auto };

    // The save command's routine, which a drop runs directly: makes today's dated folder
    // when missing, refuses a name that cannot be a file name or is taken there, and
    // writes the picture for the row SizeIndex names straight into the dated folder,
    // never replacing a file. Every message it shows is its own; the report says what it
    // did, and is also handed to on_saved.
    [[nodiscard]] SaveReport SaveCommand(NameOrigin origin = NameOrigin::Typed);
    // The re-save of a press on target `Index`: the picture written under the write name
    // in the current folder, replacing there only a file that an earlier re-save of this
    // run wrote; a report for on_saved as SaveCommand gives.
    [[nodiscard]] SaveReport Resave(std::int16_t Index);
    // Told what each save command and re-save did; null when nobody listens.
    std::function<void(const SaveReport&)> on_saved;

    // Fits the preview surface `f` to the holder's picture and draws the preview on it.
    [[nodiscard]] core::Status AutoSizeFoto(forms::PictureBox& f);

    // Where a write goes and what it may do to a file already there.
    struct WriteTo {
        std::string path;
        kernel::Publish publish;
    };
    // Resamples the holder into the canvas for the box W × H and writes the canvas.
    [[nodiscard]] SaveReport FormatFoto(const std::int32_t& W, const std::int32_t& H,
                                        const WriteTo& to);

    // The folder that stands for the program folder in every path: the program's own, or,
    // for an installed copy and for one whose folder cannot be written, the user's picture
    // folder + "Ужимчик", which start-up makes and enters. The program's own until start-up
    // has run.
    std::string FilingFolder() const;

    const forms::Environment& environment() const { return environment_; }

    // Queues a drop on target `Index` as the drop event does, to run after the events
    // waiting now and the work in hand.
    void QueueDrop(std::int16_t Index, forms::DropNames names);
    // Converts `names` ahead for drops of one file each, in that order, on target `Index`,
    // as the command line makes them: each such drop then finds its file decoded and
    // written without a name, or being so. Another call forgets the files not yet taken.
    void ConvertAheadFor(std::int16_t Index, const forms::DropNames& names);
    // Runs events until every queued drop, press and click has been handled. Returns at
    // once when called from inside such work.
    void WaitUntilIdle() { work().WaitUntilIdle(); }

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
    // The loaded picture, shown on the holder Picture1, which must come first.
    HeldPicture held_picture{Picture1};

    forms::MenuCommand* help = nullptr;
    forms::MenuCommand* proga = nullptr;
    forms::MenuCommand* Home = nullptr;
    forms::MenuCommand* Open = nullptr;
    forms::MenuCommand* Copy = nullptr;
    forms::MenuCommand* Paste = nullptr;

private:
    static const forms::Environment& SystemEnvironment();
    // The layout, by area: the yellow frame and the instructions, the twelve targets, the
    // preview with the manual-save panel and the switch, the format strip, and the two
    // work surfaces out of sight.
    void BuildLayout();
    void BuildInstructions();
    void BuildTargets();
    void BuildPreviewAndSavePanel();
    void BuildFormatStrip();
    void BuildWorkSurfaces();
    void SetTabOrder();
    void WireEvents();
    // Loads one dropped file into the holder, decoded for the preview and an output for
    // the box `output` (nothing: the full size), or at the smallest scale when it is only
    // read through. A failure is the reader's own: the caller names the file in what it
    // shows.
    core::Status LoadIntoHolder(const std::string& name, std::optional<core::Box> output,
                                bool read_through = false);
    // The same for the bytes of a picture that came without a file.
    core::Status LoadDataIntoHolder(std::vector<std::uint8_t> bytes,
                                    std::optional<core::Box> output);
    // Looks at the first bytes of a dropped file that is not loaded: the reader's refusal
    // when it cannot be a picture.
    core::Status LookAt(const std::string& name);
    // The box that the save of a drop fits the picture into: the box of the row
    // `index` names, the custom size as typed (none that reads: the preview's alone, as
    // a box of 0 × 0), or nothing for the picture's own size.
    std::optional<core::Box> PendingOutputBox(std::uint8_t index) const;
    // What a drop decodes its files for, for the output box `output`.
    dropped::DecodeFor DecodeSettings(std::optional<core::Box> output,
                                      bool read_through = false) const;
    void Passed(DropPhase phase) const {
        if (on_drop_phase)
            on_drop_phase(phase);
    }
    // Writes the picture for the row SizeIndex names.
    [[nodiscard]] SaveReport WriteForSizeIndex(const WriteTo& to);
    // Writes `image` and shows what the user must be told: the name-taken warning, or the
    // save-failure message with its reason and path.
    [[nodiscard]] SaveReport WriteImage(gdi::HBITMAP image, const WriteTo& to);
    // The same for `image` encoded ahead into `file`, which only takes its name.
    [[nodiscard]] SaveReport WriteEncoded(codecs::EncodedFile& file, gdi::HBITMAP image,
                                          const WriteTo& to);
    // What WriteImage and WriteEncoded tell of the write's end.
    [[nodiscard]] SaveReport Reported(const kernel::FileWrite& write, gdi::HBITMAP image,
                                      const WriteTo& to);
    // What the files of a drop on target `index` are written as, for their outputs made
    // ahead; nothing when the drop's box does not read.
    std::optional<ahead::OutputFor> OutputSettings(std::uint8_t index) const;
    // The output made ahead for the holder's picture when it is what a write of it for
    // `box` (none: its own size) under `path` would make now; nothing otherwise. Taken
    // once: the next load, or this call, forgets it.
    std::optional<ahead::MadeOutput> TakeMadeOutput(std::optional<core::Box> box,
                                                    const std::string& path);
    // Start-up's choice of the folder that stands for the program folder; false when it
    // could not be made, which the user was told.
    bool ChooseFilingFolder();
    // Start-up's test for today's dated folder, which it makes when missing: the folder,
    // or nothing when there is none, which the user was told.
    std::optional<std::string> MakeDatedFolder();
    // Says in the status line where the pictures go: `dated`, a link that opens it.
    void ShowFilingFolder(const std::string& dated);
    // Hands the report to on_saved and gives it back.
    SaveReport Told(SaveReport report);
    // With auto-save off, the last of `names` that reads is held and previewed; the
    // reasons why those after it did not read are added to `refusals`. The name held and
    // previewed, or nothing.
    [[nodiscard]] std::optional<std::string> HoldLastReadable(const forms::DropNames& names,
                                                              std::optional<core::Box> output,
                                                              std::vector<std::string>& refusals);
    // Marks the picture just put into the holder as waiting for its target: no target is
    // marked, and the first press on one is a drop of it there. `file_name` is the file it
    // came from (empty for none), for the name that press offers.
    void WaitForTarget(std::string file_name);
    // What a drop of the waiting picture on target `Index` does; false when that drop
    // ended early, and the picture still waits.
    bool DropWaitingPicture(std::int16_t Index);
    // With auto-save off, what a drop puts into the name field, selected, so that Enter
    // saves it and typing replaces it: the base name of `dropped` (a file name, or empty)
    // when it is free in today's dated folder, else the next free auto-name.
    void OfferFreeName(const std::string& dropped);
    // Paints every target light green and target `Index` light red; -1: none is marked.
    void MarkTarget(int Index);
    // Shows in one box the `refused` files of a drop and the `notes` on its folders (what
    // they did not give); nothing when both are empty.
    void TellFolderNotes(const std::string& refused, const std::vector<std::string>& notes);
    // Drops `names` on the marked target, or holds them as OpenFiles does when none is.
    void DropOnMarkedTarget(forms::DropNames names);
    // Loads picture data that came without a file (`label` names it in a message) and goes
    // on as a drop on the marked target would, or holds it for a target.
    void TakePictureData(std::vector<std::uint8_t> bytes);
    // Steps 5 and 6 of a drop for the picture in the holder: the preview, and with
    // auto-save the auto-name and the save command. False when the drop ends there.
    // `file_label` names the dropped file in a message (empty when the drop had none).
    [[nodiscard]] bool PreviewAndSave(bool auto_save, const std::string& file_label);
    // Decodes the holder's picture at its own size when it is held reduced, off the
    // window's thread.
    core::Status HolderAtFullSize();
    // Shows how far a drop has come in the status line; empty: what the drop's last save
    // did, or nothing.
    void ShowProgress(const std::string& text);
    // Shows in the status line what a save or a re-save did, the written file as a link
    // to its folder.
    void ShowSaved(const SaveReport& report);
    // A click on the status line's link: the folder opens in the desktop's file manager.
    void StatusBar_Click(const std::string& folder);

    const forms::Environment& environment_;
    bool loaded_ = false;
    // The files of the drop in hand that are not yet begun.
    std::size_t batch_left_ = 0;
    std::string filing_folder_;  // empty: the program folder
    // The files that re-saves of this run wrote, by absolute path: the only files a
    // re-save may replace.
    std::map<std::string, kernel::FileIdentity> resaved_;
    kernel::FileIdentity last_written_;  // of the latest write that succeeded
    std::string last_written_path_;      // its absolute path
    int marked_target_ = -1;             // the target marked light red; -1: none
    std::string open_folder_;            // where the file dialog last chose
    // What the latest save of the drop in hand did, shown again when the drop ends.
    std::optional<SaveReport> last_report_;
    // The file of a held picture that waits for its target (empty: one without a file).
    std::optional<std::string> waiting_for_target_;
    // The files of the batch in hand, converted ahead of their turn; null without a batch.
    std::unique_ptr<ConvertAhead> ahead_;
    // The output made ahead for the picture in the holder, until it is written.
    std::optional<ahead::MadeOutput> made_output_;
};

}  // namespace window
