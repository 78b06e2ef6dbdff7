#pragma once

#include <ostream>

#include "app/command_line.h"
#include "platform/forms/environment.h"

namespace app {

// Converts each file of the request through the real window's drop and save, with auto-save
// on and the window never shown. Writes one line per file: the path of the written picture
// to `out`, or the file and the reason it was not written to `err`, where the texts of
// all message boxes go too. Answers kExitConverted or kExitNotConverted.
int Convert(const ConvertRequest& request, const forms::Environment& environment, std::ostream& out,
            std::ostream& err);

// The converter as the program runs it, on the system's environment and the standard
// streams. `argc` and `argv` go to Qt, which keeps them for the life of the application.
int RunConverter(const ConvertRequest& request, int& argc, char** argv);

}  // namespace app
