#pragma once

#include <cstdint>
#include <string>

namespace shell {

struct HWND__;
using HWND = HWND__*;  // an owner window; the desktop hand-off needs none
using HINSTANCE = std::intptr_t;

inline constexpr int SW_SHOWNORMAL = 1;
// Results of ShellExecuteA at or below 32 are failures.
inline constexpr HINSTANCE SE_ERR_FNF = 2;
inline constexpr HINSTANCE SE_ERR_NOASSOC = 31;
inline constexpr HINSTANCE kShellExecuteOk = 42;

// Hands `file` with the verb "open" (any case, or null) to the desktop's handler: a web
// address to the browser, an existing local path to its application. `params`, `dir` and
// `show` are accepted and not used. Needs a running QGuiApplication. Answers above 32 when
// the desktop took it, else SE_ERR_FNF (no such file) or SE_ERR_NOASSOC (nothing to open it).
HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file, const char* params,
                        const char* dir, int show);

// Why ShellExecuteA answered `result` (at or below 32), in Russian, for the user: the file
// is missing, or nothing on this system opens it (and, where that is why, that the
// desktop's opener xdg-open is not installed).
std::string ShellExecuteFailure(HINSTANCE result);

}  // namespace shell
