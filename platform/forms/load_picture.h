#pragma once

#include <string>

#include "core/result.h"
#include "platform/codecs/codecs.h"

namespace forms {

// Loads a picture file (UTF-8 name); a file that cannot be read as a picture is refused
// with a reason that names it.
core::Result<codecs::Picture> LoadPicture(const std::string& path,
                                          const codecs::DecodeOptions& options = {});

}  // namespace forms
