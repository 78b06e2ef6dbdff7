/*
 * Words a SaveReport for the user, with the path shortened by ShownPath wherever Summary names a
 * file.
 */
#include "window/save_report.h"

namespace window {

std::string ShownPath(const SaveReport& report) {
    const std::string& folder = report.folder;
    // With folder "/a", "/a/b.jpg" becomes "b.jpg"; "/ab/c.jpg" stays whole, as the slash test
    // fails. "/a/" is too short and is not cut to nothing.
    if (!folder.empty() && report.path.size() > folder.size() + 1 &&
        report.path.compare(0, folder.size(), folder) == 0 && report.path[folder.size()] == '/')
        return report.path.substr(folder.size() + 1);
    return report.path;
}

std::string Summary(const SaveReport& report) {
    switch (report.outcome) {
        case SaveReport::Outcome::Written:
            return "Сохранено: " + ShownPath(report) + " — " + std::to_string(report.size.width) +
                   " × " + std::to_string(report.size.height);
        case SaveReport::Outcome::NameTaken:
            return "Не сохранено: имя " + ShownPath(report) + " уже занято";
        case SaveReport::Outcome::NameRefused:
        case SaveReport::Outcome::SizeRefused:
            return "Не сохранено: " + report.reason;
        case SaveReport::Outcome::Failed:
            break;
    }
    // A failure without a path would otherwise show an empty name before the colon.
    if (report.path.empty())
        return "Не сохранено: " + report.reason;
    return "Не сохранено: " + ShownPath(report) + ": " + report.reason;
}

}  // namespace window
