#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The texts of the desktop notification that tells how a conversion without a terminal went.
namespace app::notice_text {

// «Ужимчик: 12 из 13 рисунков сохранены в Pic25.12.2026», with the words agreeing with the
// numbers; for a single file «Ужимчик: рисунок сохранён в …» or «Ужимчик: рисунок не
// сохранён», and «Ужимчик: ни один из 13 рисунков не сохранён».
std::string Summary(std::size_t saved, std::size_t total, std::string_view folder_name);

// «Ужимчик: обработано 3 из 13 рисунков», while the files are converted.
std::string Progress(std::size_t done, std::size_t total);

// The refusals, one a line, at most `shown` of them, then «…и ещё N». With `markup` the
// texts are escaped for a server that reads markup in bodies.
std::string Body(const std::vector<std::string>& refusals, bool markup, std::size_t shown = 10);

}  // namespace app::notice_text
