#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Texts that only the flow of a drop and start-up show: a picture that could not be
// opened, a write that failed, a folder for the pictures that is missing, a custom box
// that gives no picture. UTF-8.
namespace window::messages {

// The status line's hint while an opened picture waits for its target, and what the save
// button says then.
inline constexpr std::string_view kChooseSize =
    "Выберите размер: нажмите на рамку с нужным размером.";
inline constexpr std::string_view kChooseSizeFirst =
    "Сначала выберите размер: нажмите на рамку с нужным размером.";

// «Не удалось открыть рисунок «x.jpg»: reason»
std::string CannotOpen(std::string_view file_label, std::string_view reason);

// The save-failure message with what went wrong: "ERROR!     Нет тямы", then on a second
// line the path that failed and the system's or the encoder's reason.
std::string SaveFailed(std::string_view path, std::string_view reason);

// A close while `files` wait: «Обработка не закончена: осталось N файлов. Прервать?»
std::string StopWithFilesLeft(std::size_t files);

// Start-up could not make the folder for the pictures: `why` names the folder and the
// reason.
std::string NoFolderForPictures(std::string_view why);

// An entry that is not a folder bears the dated folder's name.
std::string DatedFolderIsAFile(std::string_view folder);

// A box W × H whose fitted canvas `width` × `height` has a side below one pixel, or more
// pixels than may be allocated; or whose canvas would not even be a number of pixels.
std::string CanvasTooSmall(std::int32_t W, std::int32_t H, std::int64_t width, std::int64_t height);
std::string CanvasTooLarge(std::int32_t W, std::int32_t H, std::int64_t width, std::int64_t height);
std::string CanvasBeyondNumbers(std::int32_t W, std::int32_t H);

}  // namespace window::messages
