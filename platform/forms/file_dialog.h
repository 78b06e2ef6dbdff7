#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace forms {

// Asks for files to open with the desktop's own file dialog (through the desktop portal
// where there is one), several at a time, showing the files with one of `endings` (lower
// case, no dot) and, as a second choice, all files; starts in `folder`. The chosen paths,
// or none when the dialog was cancelled. Waits for the dialog, running events meanwhile.
std::vector<std::string> ChooseFilesToOpen(QWidget* parent, std::string_view title,
                                           std::span<const std::string_view> endings,
                                           const std::string& folder);

}  // namespace forms
