#include "app/file_names.h"

#include <filesystem>
#include <system_error>

namespace app {

namespace {

// "." steps go; ".." steps stay for the system to take, since the step before one may be a
// link to a folder elsewhere, whose parent is not the folder the name shows.
std::filesystem::path WithoutDotSteps(const std::filesystem::path& path) {
    std::filesystem::path kept;
    for (const std::filesystem::path& step : path)
        if (step != ".")
            kept /= step;
    return kept;
}

}  // namespace

std::vector<std::string> AsDroppedNames(const std::vector<std::string>& files) {
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const std::string& file : files) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(file, error);
        // Without a current folder the name goes on as given, and its load says why it
        // cannot be opened.
        names.push_back(error || file.empty() ? file : WithoutDotSteps(absolute).string());
    }
    return names;
}

}  // namespace app
