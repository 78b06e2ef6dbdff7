#include "app/file_names.h"

#include <filesystem>
#include <system_error>

namespace app {

std::vector<std::string> AsDroppedNames(const std::vector<std::string>& files) {
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const std::string& file : files) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(file, error);
        // Without a current folder the name goes on as given, and its load says why it
        // cannot be opened.
        names.push_back(error || file.empty() ? file : absolute.lexically_normal().string());
    }
    return names;
}

}  // namespace app
