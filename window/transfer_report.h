#pragma once

#include <string>
#include <string_view>

// What the status line says about pictures handed to and taken from other programs.
namespace window::transfer_report {

// «Скопировано: Pic04.05.2008/50600.JPG»
std::string Copied(std::string_view shown_path);
// Why nothing was copied: no picture written yet (`last_path` empty), or the one written
// last is gone.
std::string NothingToCopy(std::string_view last_path);

// How a picture pasted without a file is named in messages.
inline constexpr std::string_view kPastedPicture = "рисунок из буфера обмена";
// Why a paste took nothing.
std::string NothingToPaste();
std::string PastedTooLarge();

}  // namespace window::transfer_report
