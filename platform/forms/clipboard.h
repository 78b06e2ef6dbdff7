#pragma once

#include <string>

namespace forms {

// Puts the written picture `path` (absolute) on the desktop's clipboard, as a file and as
// picture data (see PictureFileData).
void CopyPictureFile(const std::string& path);

}  // namespace forms
