#include <optional>

#include "platform/forms/message_box.h"
#include "window/form1.h"

namespace window {

void Form1::OpenFiles(const forms::DropNames& names) {
    // The holder's decoding follows the target the save button would write, as a drop's
    // does; a later use that needs more decodes the full picture from the held bytes.
    const std::optional<core::Box> output = PendingOutputBox();
    bool held = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Unlike a drop, one unreadable file does not end the rest: each file stands alone.
        if (core::Status loaded = LoadIntoHolder(names[i], output, i + 1 < names.size()); !loaded) {
            forms::MsgBox(loaded.reason(), forms::MsgIcon::Warning);
            continue;
        }
        held = true;
    }
    if (!held)
        return;
    picMove.Cls();
    if (core::Status drawn = AutoSizeFoto(picMove); !drawn)
        forms::MsgBox(drawn.reason(), forms::MsgIcon::Warning);
}

}  // namespace window
