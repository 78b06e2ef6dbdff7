#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Texts that only the flow of a drop shows: a picture that could not be opened, a picture
// that could not be filed into the dated folder, a custom box that gives no picture. UTF-8.
namespace window::messages {

// The reason given for a dropped name that is not a file of this computer.
inline constexpr std::string_view kNotOnThisComputer = "Файл не на этом компьютере";

// «Не удалось открыть рисунок «x.jpg»: reason»
std::string CannotOpen(std::string_view file_label, std::string_view reason);

// Where a written picture stayed when it could not be filed: `why` says what went wrong,
// `left_at` is the absolute path of the written file.
std::string NotFiled(std::string_view why, std::string_view left_at);

// Why the move into the dated folder failed, from the move's errno.
std::string MoveFailed(std::string_view dated_folder, int error);

// A box W × H whose fitted canvas `width` × `height` has a side below one pixel, or more
// pixels than may be allocated; or whose canvas would not even be a number of pixels.
std::string CanvasTooSmall(std::int32_t W, std::int32_t H, std::int64_t width, std::int64_t height);
std::string CanvasTooLarge(std::int32_t W, std::int32_t H, std::int64_t width, std::int64_t height);
std::string CanvasBeyondNumbers(std::int32_t W, std::int32_t H);

}  // namespace window::messages
