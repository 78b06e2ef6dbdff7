#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/forms/environment.h"

namespace app {

// What a conversion did, for whoever tells it beyond the two streams.
struct ConvertTally {
    std::size_t total = 0;
    std::size_t written = 0;
    std::string folder;                 // where the last written picture went; empty when none was
    std::vector<std::string> refusals;  // the reason each file not written was not, naming it
    // Told after each file, with the files done so far.
    std::function<void(std::size_t done, std::size_t total)> on_file;
};

// Converts each file of the request through the real window's drop and save, with auto-save
// on and the window never shown. Writes one line per file: the path of the written picture
// to `out`, or the file and the reason it was not written to `err`, where the texts of
// all message boxes go too. Answers kExitConverted or kExitNotConverted. `tally`, when
// given, learns what was done.
int Convert(const ConvertRequest& request, const forms::Environment& environment, std::ostream& out,
            std::ostream& err, ConvertTally* tally = nullptr);

// The converter as the program runs it, on the system's environment and the standard
// streams. `argc` and `argv` go to Qt, which keeps them for the life of the application.
int RunConverter(const ConvertRequest& request, int& argc, char** argv);

}  // namespace app
