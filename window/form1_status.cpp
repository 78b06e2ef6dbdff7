/*
 * Writes the status line: progress texts, the outcome of a save, the folder for pictures, and a
 * failure to open a folder. The latest save's report is kept, so that an empty progress text
 * brings it back.
 */
#include <filesystem>
#include <string>

#include "platform/shell/shell.h"
#include "window/form1.h"

namespace window {

void Form1::ShowProgress(const std::string& text) {
    if (!text.empty())
        status_line().Show(text);
    else if (last_report_)
        ShowSaved(*last_report_);
}

void Form1::ShowSaved(const SaveReport& report) {
    last_report_ = report;
    forms::StatusLine& line = status_line();
    if (!report.written()) {
        line.Show(Summary(report));
        return;
    }
    // Only a written report gets here; a path of "/a/b/c.png" gives the folder "/a/b".
    const std::string folder = std::filesystem::path(report.path).parent_path().string();
    line.Show(Summary(report), ShownPath(report), folder);
}

void Form1::ShowFilingFolder(const std::string& dated) {
    status_line().Show("Рисунки сохраняются в " + dated, dated, dated);
}

void Form1::StatusBar_Click(const std::string& folder) {
    // The same hand-off as the home page, and told the same way when it fails.
    const shell::HINSTANCE opened =
        shell::ShellExecuteA(nullptr, "Open", folder.c_str(), "", "", shell::SW_SHOWNORMAL);
    // ShellExecute answers above 32 on success; 32 and below are error codes.
    if (opened <= 32)
        status_line().Show("Не удалось открыть папку " + folder + ": " +
                           shell::ShellExecuteFailure(opened));
}

}  // namespace window
