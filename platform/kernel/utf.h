#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

// Strict conversions between the program's UTF-8 texts and UTF-16; nothing is replaced.
namespace kernel {

// Whether `text` is valid UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text);

// Nothing when `text` is not valid UTF-8 (overlong forms and surrogates included).
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

// Nothing when `text` holds an unpaired surrogate.
std::optional<std::string> Utf16ToUtf8(std::u16string_view text);

}  // namespace kernel
