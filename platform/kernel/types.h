#pragma once

#include <cstdint>

// The integer and text types of the kernel calls, as the calls' callers know them.
namespace kernel {

using WCHAR = char16_t;  // one UTF-16 code unit
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using BOOL = std::int32_t;

// Code pages: the "ANSI" one is the character set of the current locale.
inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;

}  // namespace kernel
