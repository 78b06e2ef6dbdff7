#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What the program is asked to do by its arguments. No Qt here: the window and the
// converter get a request that is already checked.
namespace app {

// Exit statuses of the converter: every file written, some file not, bad arguments.
inline constexpr int kExitConverted = 0;
inline constexpr int kExitNotConverted = 1;
inline constexpr int kExitUsage = 2;

// The window, with these files loaded as a drop with auto-save off loads them.
struct OpenRequest {
    std::vector<std::string> files;
};

// Each file converted as a drop on the target with this index would convert it with
// auto-save on, in the format with this index of core::OutputFormats; no window.
struct ConvertRequest {
    int target = 0;
    int format_index = 0;
    std::vector<std::string> files;
};

struct HelpRequest {};
struct VersionRequest {};

// Arguments that make no request: the message (Russian, one line) says what is wrong.
struct UsageError {
    std::string message;
};

using Request = std::variant<OpenRequest, ConvertRequest, HelpRequest, VersionRequest, UsageError>;

// A drop target's index as the command line writes it: decimal digits only (no sign, no
// space), 0 to 11.
std::optional<int> TargetIndex(std::string_view text);
// The index into core::OutputFormats of a format's name: its ending without the dot, in
// any case, or "jpeg" or "tiff".
std::optional<int> FormatIndex(std::string_view text);

// Reads the arguments that follow the program's name. "--" ends the options, so a file
// whose name starts with "-" can follow it.
Request ParseCommandLine(std::span<const std::string_view> arguments);

// The texts of --help and --version, and what follows a usage error; UTF-8, with a final
// line break.
std::string HelpText();
std::string VersionText();
std::string UsageErrorText(const UsageError& error);

}  // namespace app
