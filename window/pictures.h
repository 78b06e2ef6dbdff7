#pragma once

#include <QIcon>
#include <QImage>

namespace window {

// The program's icon, at 32 × 32 and at 256 × 256.
QIcon ProgramIcon();
// The picture of format button i (0 to 4: BMP, GIF, JPG, PNG, TIF).
QImage FormatPicture(int i);

}  // namespace window
