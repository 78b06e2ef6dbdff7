#pragma once

#include <string>
#include <string_view>

// The hidden temporaries a picture is written as where the file system cannot write a
// file without a name: ".NAME.XXXXXX.part" beside the picture.
namespace kernel {

// A fresh temporary name for the file `name`, cut short (at a character boundary) so that
// the whole stays within the file system's 255 bytes.
std::string TemporaryNameFor(const std::string& name);

// Whether `name` is of that form.
bool IsTemporaryName(std::string_view name);

}  // namespace kernel
