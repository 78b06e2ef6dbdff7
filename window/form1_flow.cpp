#include "window/form1.h"

// The flow lands here next: drops and the preview, the save command, re-saving by a press
// on a target, and the resampling to a target box.
namespace window {

void Form1::PicRaz_OLEDragDrop(std::int16_t, const forms::DropNames&) {}

void Form1::Label4_OLEDragDrop(std::int16_t Index, const forms::DropNames& names) {
    PicRaz_OLEDragDrop(Index, names);
}

void Form1::PicRaz_MouseDown(std::int16_t) {}

void Form1::Command1_Click() {}

void Form1::AutoSizeFoto(forms::PictureBox&) {}

void Form1::FormatFoto(const std::int32_t&, const std::int32_t&) {}

}  // namespace window
