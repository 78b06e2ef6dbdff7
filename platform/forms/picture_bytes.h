#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace forms {

// How a written picture handed to another program (a drag, the clipboard) is read: the
// file's own bytes, and its picture as PNG, each asked for only when that program wants it
// and empty when it cannot be made. The program's codecs stand behind them; forms reads no
// picture format itself.
struct PictureBytes {
    std::function<std::vector<std::uint8_t>(const std::string& path)> file;
    std::function<std::vector<std::uint8_t>(const std::string& path)> png;
};

}  // namespace forms
