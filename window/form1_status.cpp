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
    const std::string folder = std::filesystem::path(report.path).parent_path().string();
    line.Show(Summary(report), ShownPath(report), folder);
}

void Form1::StatusBar_Click(const std::string& folder) {
    // The same hand-off as the home page; whether a file manager opens is not told.
    (void)shell::ShellExecuteA(nullptr, "Open", folder.c_str(), "", "", shell::SW_SHOWNORMAL);
}

}  // namespace window
