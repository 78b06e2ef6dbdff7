#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/tables.h"
#include "platform/codecs/codecs.h"
#include "platform/gdi/device_context.h"

namespace window {
class HeldPicture;
}

// The pieces of the drop-and-save flow that need no window of their own.
namespace window::flow {

// The canvas size for the box W × H by the output fit of the held picture's ratio (of its
// source rectangle), or the reason (for the user) why a canvas cannot take it: a side
// below 1 or past core::limits.
core::Result<core::Box> CanvasFit(const HeldPicture& held, std::int32_t W, std::int32_t H);
// The same for a picture of the size `source`, in a locale of that decimal separator.
core::Result<core::Box> CanvasFit(core::Box source, std::int32_t W, std::int32_t H,
                                  char decimal_separator);

// Sets HALFTONE on a context unless it has it already.
void UseHalftone(gdi::HDC dc);

// Whether a dropped name is a path on this computer; forms hands over anything else as
// the text of its URL.
bool IsLocalName(const std::string& name);

// How a dropped name is shown to the user: a local file by its own name, anything else by
// its URL.
std::string DropLabel(const std::string& name);

// The dropped names with each local folder among them replaced by its pictures, in name
// order, one level deep (see forms::ListFolder); `notes` gains, for each folder, what it did
// not give: the sub-folders it holds, or that it holds no picture, or why it could not be
// read. Only the folder's entries are read, none of its files.
std::vector<std::string> WithFolderPictures(const std::vector<std::string>& dropped,
                                            std::vector<std::string>& notes);

// The absolute path of a name that is relative to the process's current folder.
std::string InCurrentFolder(const std::string& name);

}  // namespace window::flow
