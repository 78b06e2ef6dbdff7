#include <filesystem>
#include <string>

#include "core/auto_name.h"
#include "core/paths.h"
#include "platform/kernel/name_taken.h"
#include "window/drop_report.h"
#include "window/flow.h"
#include "window/flow_messages.h"
#include "window/form1.h"

namespace window {

namespace {

// As many numbered auto-names as a save looks through before it counts the name as taken.
constexpr int kMaxNumberedNames = 10000;

}  // namespace

void Form1::WaitForTarget(std::string file_name) {
    // The status line says what waits, and what it waits for.
    std::string told(messages::kChooseSize);
    if (!file_name.empty())
        told = drop_report::Held(flow::DropLabel(file_name), Picture1.PictureWidth(),
                                 Picture1.PictureHeight()) +
               ". " + told;
    status_line().Show(told);
    waiting_for_target_ = std::move(file_name);
    MarkTarget(-1);
}

bool Form1::DropWaitingPicture(std::int16_t Index) {
    if (Index < 0 || Index >= core::kTargetCount || !waiting_for_target_)
        return false;
    // The steps of a drop after its files are loaded: the picture is in the holder already.
    const std::string file = *waiting_for_target_;
    SizeIndex = std::uint8_t(Index);
    picMove.Cls();
    last_report_.reset();
    const bool auto_save = Check1.Value() == 1;
    if (!PreviewAndSave(auto_save, file.empty() ? std::string() : flow::DropLabel(file)))
        return false;
    if (!auto_save) {
        if (!file.empty())
            status_line().Show(drop_report::Held(flow::DropLabel(file), Picture1.PictureWidth(),
                                                 Picture1.PictureHeight()));
        OfferFreeName(file);
    }
    waiting_for_target_.reset();
    MarkTarget(Index);
    return true;
}

void Form1::OfferFreeName(const std::string& dropped) {
    const std::string base = FilingFolder();
    const std::string date = environment_.DateText();
    auto free = [&](const std::string& name) {
        return static_cast<bool>(core::CheckWriteName(name, FileExt)) &&
               !kernel::NameTaken(core::DatedTarget(base, date, name, FileExt));
    };
    std::string name = std::filesystem::path(dropped).stem().string();
    if (dropped.empty() || !free(name)) {
        const std::string auto_name = core::AutoName(environment_.TimeOfDay());
        name = auto_name;
        for (int n = 2; n <= kMaxNumberedNames && !free(name); ++n)
            name = core::NumberedName(auto_name, n);
    }
    Text1.SetText(name);
    Text1.SelectForTyping();
}

}  // namespace window
