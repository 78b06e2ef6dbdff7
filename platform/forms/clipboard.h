#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/drops.h"
#include "platform/forms/picture_bytes.h"

namespace forms {

// Puts the written picture `path` (absolute) on the desktop's clipboard, as a file and as
// picture data (see PictureFileData), read by `bytes`.
void CopyPictureFile(const std::string& path, PictureBytes bytes);

// What the clipboard holds for a paste: the files a file manager copied (text/uri-list, or
// x-special/gnome-copied-files), read as a drop reads them; else the bytes of a picture
// (image/png first, as screenshot tools offer it, then the other picture types), which are
// decoded by their content. Nothing of either when it holds neither.
struct ClipboardContent {
    DropNames files;
    std::vector<std::uint8_t> picture;
    bool too_large = false;  // a picture above core::limits::kMaxInputBytes, not taken
};
ClipboardContent ReadClipboard();

}  // namespace forms
