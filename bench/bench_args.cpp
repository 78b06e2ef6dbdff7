#include "bench/bench_args.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace bench {

namespace {

constexpr std::array<std::string_view, 5> kFormatNames = {"bmp", "gif", "jpg", "png", "tif"};

std::optional<int> WholeNumber(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

void Usage() {
    std::fputs(
        "usage: uzhimchik-bench [--target N] [--format bmp|gif|jpg|png|tif] [--repeat K]\n"
        "                       [--program-folder DIR] FILE...\n",
        stderr);
}

}  // namespace

std::optional<BenchArgs> ParseArgs(int argc, char** argv) {
    BenchArgs args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--target" && has_value) {
            const auto target = WholeNumber(argv[++i], 0, 11);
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
            const std::string_view name = argv[++i];
            args.format_index = -1;
            for (std::size_t f = 0; f < kFormatNames.size(); ++f)
                if (kFormatNames[f] == name)
                    args.format_index = int(f);
            if (args.format_index < 0) {
                Usage();
                return std::nullopt;
            }
        } else if (arg == "--program-folder" && has_value) {
            args.program_folder = argv[++i];
        } else if (arg.starts_with("--")) {
            Usage();
            return std::nullopt;
        } else {
            // Drops carry absolute paths, as a file manager hands them over.
            args.files.push_back(std::filesystem::absolute(std::string(arg)).lexically_normal());
        }
    }
    if (args.files.empty()) {
        Usage();
        return std::nullopt;
    }
    return args;
}

}  // namespace bench
