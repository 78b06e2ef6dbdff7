#include "window/form1.h"

#include "core/messages.h"
#include "window/colours.h"
#include "window/convert_ahead.h"
#include "window/written_picture.h"

namespace window {

Form1::Form1(const forms::Environment& environment)
    : forms::Window(kClientWidth, kClientHeight, core::kProgramTitle), environment_(environment) {
    BuildLayout();
    SetTabOrder();
    WireEvents();
}

Form1::~Form1() {
    // A window destroyed without closing (a test, a failed start) still shuts imaging down.
    Form_Unload();
}

const forms::Environment& Form1::SystemEnvironment() {
    static const forms::SystemEnvironment system;
    return system;
}

void Form1::QueueDrop(std::int16_t Index, forms::DropNames names) {
    const std::size_t files = names.size();
    work().Post([this, Index, dropped = std::move(names)] { PicRaz_OLEDragDrop(Index, dropped); },
                files);
}

void Form1::WireEvents() {
    // A drop event only records the target and the names, so the drag ends at once; the
    // drop runs after it. Presses and clicks run at once when nothing else is in hand, and
    // otherwise wait their turn behind it.
    for (std::int16_t i = 0; i < core::kTargetCount; ++i) {
        const auto at = std::size_t(i);
        PicRaz[at].on_drop = [this, i](const forms::DropNames& names) {
            work().Post([this, i, names] { PicRaz_OLEDragDrop(i, names); }, names.size());
        };
        PicRaz[at].on_mouse_down = [this, i] {
            work().RunOrPost([this, i] { PicRaz_MouseDown(i); });
        };
        PicRaz[at].SetDragHighlight(colours::kDragOver);
        Label4[at].on_drag_over = [this, at](bool over) { PicRaz[at].SetDraggedOver(over); };
        Label4[at].on_drop = [this, i](const forms::DropNames& names) {
            work().Post([this, i, names] { Label4_OLEDragDrop(i, names); }, names.size());
        };
        // The result dragged from the preview onto a target is written again there, as a
        // press on that target writes it, once the drag has ended.
        PicRaz[at].on_result_drop = [this, i] { work().Post([this, i] { PicRaz_MouseDown(i); }); };
        Label4[at].on_result_drop = PicRaz[at].on_result_drop;
    }
    // Not while work is in hand: the file it offers may be about to change.
    picMove.drag_file = [this] { return work().Working() ? std::string() : LastWrittenFile(); };
    picMove.drag_bytes = WrittenPictureBytes();
    for (std::int16_t i = 0; i < core::kFormatCount; ++i)
        Image2[std::size_t(i)].on_click = [this, i] {
            work().RunOrPost([this, i] { Image2_Click(i); });
        };
    Command1.on_click = [this] { work().RunOrPost([this] { Command1_Click(); }); };
    // Enter in the name field saves, as the button beside it does.
    Text1.on_enter = Command1.on_click;
    Check1.on_click = [this] { work().RunOrPost([this] { Check1_Click(); }); };
    status_line().on_open = [this](const std::string& folder) {
        work().RunCaught([this, &folder] { StatusBar_Click(folder); });
    };
    help = AddMenuCommand("&Справка", [this] { help_Click(); });
    proga = AddMenuCommand("&О программе", [this] { proga_Click(); });
    Home = AddMenuCommand("&Домашняя страница программы", [this] { Home_Click(); });
    Open = AddMenuCommand("От&крыть…", [this] { work().RunOrPost([this] { Open_Click(); }); },
                          {"Ctrl+O"});
    Copy = AddMenuCommand("Ко&пировать", [this] { work().RunOrPost([this] { Copy_Click(); }); },
                          {"Ctrl+C"});
    on_query_unload = [this] { return Form_QueryUnload(); };
    Paste = AddKeyCommand({"Ctrl+V", "Shift+Ins"},
                          [this] { work().RunOrPost([this] { Paste_Click(); }); });
    on_unload = [this] { Form_Unload(); };
}

}  // namespace window
