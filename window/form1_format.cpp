/*
 * Switches the output format to the pressed picture's one, and keeps the typed-name save panel
 * visible only while automatic saving is unticked.
 */
#include <cstdint>

#include "core/tables.h"
#include "platform/forms/placing.h"
#include "window/colours.h"
#include "window/form1.h"

namespace window {

void Form1::Image2_Click(std::int16_t Index) {
    if (Index < 0 || Index >= core::kFormatCount)
        return;
    // Clearing every frame first leaves exactly one red.
    for (std::uint8_t j = 0; j < core::kFormatCount; ++j)
        Shape9[j].SetBorderColor(colours::kCyan);
    Shape9[std::size_t(Index)].SetBorderColor(colours::kRed);
    FileExt = core::OutputFormats[std::size_t(Index)].ending;
}

void Form1::Check1_Click() {
    forms::SetVisible(Picture2, Check1.Value() == 0);
}

}  // namespace window
