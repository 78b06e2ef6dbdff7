#include <cstdio>
#include <string_view>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "app/convert.h"
#include "app/window_start.h"
#include "platform/kernel/held_names.h"
#include "platform/kernel/idle_trim.h"
#include "platform/kernel/process_end.h"

int main(int argc, char** argv) {
    kernel::ConfigureAllocator();
    // A file-size limit (ulimit -f) fails the write with a reason instead of ending the
    // program.
    kernel::IgnoreFileSizeSignal();
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const app::Request request = app::ParseCommandLine(arguments);
    if (const auto* error = std::get_if<app::UsageError>(&request)) {
        std::fputs(app::UsageErrorText(*error).c_str(), stderr);
        return app::kExitUsage;
    }
    if (std::holds_alternative<app::HelpRequest>(request)) {
        std::fputs(app::HelpText().c_str(), stdout);
        return 0;
    }
    if (std::holds_alternative<app::VersionRequest>(request)) {
        std::fputs(app::VersionText().c_str(), stdout);
        return 0;
    }
    // Qt sees only the program's name: every argument is ours, so a file named like one
    // of Qt's options ("-style") stays a file.
    int qt_argc = 1;
    // The converter's files are written and reported once it returns: nothing is left for
    // the clean-up at exit to do.
    if (const auto* convert = std::get_if<app::ConvertRequest>(&request))
        return kernel::EndProcessNow(app::RunConverter(*convert, qt_argc, argv));
    return app::RunWindow(std::get<app::OpenRequest>(request).files, qt_argc, argv);
}
