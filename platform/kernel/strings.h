#pragma once

#include "platform/kernel/types.h"

namespace kernel {

// UTF-16 units before the terminating NUL; 0 for a null pointer.
int lstrlenW(const WCHAR* text);

// Converts `length` units of `wide` (-1: up to and with its NUL) to the code page's
// character set: CP_ACP is the current locale's (nl_langinfo(CODESET)), CP_UTF8 is UTF-8.
// A character the set cannot represent becomes `defaultChar` (null: "?"; must be null for
// CP_UTF8, where unpaired surrogates become U+FFFD) and sets *usedDefault when given.
// With `outSize` 0 answers the bytes needed and writes nothing. Otherwise answers the bytes
// written, or 0 on failure; when `out` is too small it holds the whole characters that fit.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* wide, int length, char* out,
                        int outSize, const char* defaultChar, BOOL* usedDefault);

// The way back: `length` bytes of `text` (-1: up to and with its NUL) to UTF-16; bytes
// that are not valid in the character set become U+FFFD. With `outSize` 0 answers the units
// needed; otherwise the units written, or 0 on failure or when `out` is too small.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, WCHAR* out,
                        int outSize);

}  // namespace kernel
