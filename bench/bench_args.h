#pragma once

#include <optional>
#include <string>
#include <vector>

// The command line of the drop benchmark:
//   uzhimchik-bench [--target N] [--format bmp|gif|jpg|png|tif] [--repeat K]
//                   [--program-folder DIR] [--batch [--one-by-one]] FILE...
namespace bench {

struct BenchArgs {
    int target = 4;              // the drop target, 0 to 11; 4 is "800 х 600"
    int format_index = 2;        // into core::OutputFormats; 2 is JPG
    int repeat = 1;              // drops of each file, in turn
    std::string program_folder;  // empty: a temporary one, removed at the end
    bool batch = false;          // all files in one drop, each round
    bool one_by_one = false;     // with batch: a drop for each file, one after the other
    std::vector<std::string> files;
};

// The arguments, or nothing after printing why to standard error.
std::optional<BenchArgs> ParseArgs(int argc, char** argv);

}  // namespace bench
