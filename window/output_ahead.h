#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/tables.h"
#include "platform/codecs/codecs.h"
#include "platform/gdi/bitmap.h"

// A dropped file's output made before its turn: the picture drawn for the drop's box and
// encoded into a file of the dated folder that takes its name only at its turn, when the
// window names, writes and reports it in the drop's order.
namespace window::ahead {

// What every file of a drop is written as, fixed when the drop begins.
struct OutputFor {
    std::optional<core::Box> box;  // the box the picture is fitted into; none: its own size
    std::string ending;            // the file's ending, which picks the format
    std::string folder;            // where the files are filed
    int margin = 1;                // how many times the box the pixels drawn from must have
    gdi::Pixel canvas = 0;         // the background of the canvas the picture is drawn on
    char decimal_separator = '.';  // of the locale, which the fit of a ratio reads
    friend bool operator==(const OutputFor&, const OutputFor&) = default;
};

// A file's output, made as the window makes it at the file's turn.
struct MadeOutput {
    OutputFor output;
    core::Box source;                    // the pixels it was drawn from
    std::optional<gdi::Bitmap> drawing;  // the canvas for the box; none for the own size
    codecs::EncodedFile file;            // not ready when the encoding or the file failed
};

// The output of `picture` as decoded for the drop; nothing when the window would draw it
// otherwise at its turn (its pixels do not serve the box, or the box does not fit it),
// which the window then does itself.
std::optional<MadeOutput> MakeOutput(codecs::Picture& picture, const OutputFor& output);

// The most memory MakeOutput takes beside the decoded picture, whose own cost is
// `decode_cost`.
std::size_t OutputCost(const OutputFor& output, std::size_t decode_cost);

}  // namespace window::ahead
