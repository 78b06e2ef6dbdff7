/*
 * Fills a BenchArgs that starts from its defaults, so an option left out keeps the value set in
 * the struct. Targets, formats and file names go through the program's own functions, which makes
 * the benchmark accept the same values as the program. The first bad argument prints a message and
 * ends the parse with nothing.
 */
#include "bench/bench_args.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "app/command_line.h"
#include "app/file_names.h"

namespace bench {

namespace {

std::optional<int> WholeNumber(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both bounds are allowed values. Trailing characters, as in "5x", and numbers too large for
    // int are refused too.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

void Usage() {
    std::fputs(
        "usage: uzhimchik-bench [--target N] [--format bmp|gif|jpg|png|tif] [--repeat K]\n"
        "                       [--program-folder DIR] [--batch [--one-by-one]] FILE...\n",
        stderr);
}

}  // namespace

std::optional<BenchArgs> ParseArgs(int argc, char** argv) {
    BenchArgs args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option that needs a value but stands last matches none of the value branches and
        // falls through to the "--" branch, which prints the usage.
        const bool has_value = i + 1 < argc;
        if (arg == "--target" && has_value) {
            const auto target = app::TargetIndex(argv[++i]);
            if (!target) {
                std::fputs("--target takes 0 to 11\n", stderr);
                return std::nullopt;
            }
            args.target = *target;
        } else if (arg == "--repeat" && has_value) {
            const auto repeat = WholeNumber(argv[++i], 1, 1'000'000);
            if (!repeat) {
                std::fputs("--repeat takes a whole number of 1 or more\n", stderr);
                return std::nullopt;
            }
            args.repeat = *repeat;
        } else if (arg == "--format" && has_value) {
            const auto format = app::FormatIndex(argv[++i]);
            if (!format) {
                Usage();
                return std::nullopt;
            }
            args.format_index = *format;
        } else if (arg == "--batch") {
            args.batch = true;
        } else if (arg == "--one-by-one") {
            args.one_by_one = true;
        } else if (arg == "--program-folder" && has_value) {
            // Kept as typed, unlike the files, which are made absolute after the loop.
            args.program_folder = argv[++i];
        } else if (arg.starts_with("--")) {
            Usage();
            return std::nullopt;
        } else {
            // Only a double dash marks an option here, so "-x" is taken as a file.
            args.files.emplace_back(arg);
        }
    }
    args.files = app::AsDroppedNames(args.files);
    if (args.files.empty()) {
        Usage();
        return std::nullopt;
    }
    return args;
}

}  // namespace bench
