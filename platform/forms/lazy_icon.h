#pragma once

#include <span>
#include <string_view>

class QIcon;

namespace forms {

// An icon of the pictures in `files`, read when it is first drawn or asked for its sizes:
// a window that is never put on a screen (the converter's) does not decode them.
QIcon LazyIcon(std::span<const std::string_view> files);

}  // namespace forms
