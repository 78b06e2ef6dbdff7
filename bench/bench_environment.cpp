/*
 * Reads the process's peak memory from procfs and ties a temporary folder to one owning object,
 * which deletes it on destruction.
 */
#include "bench/bench_environment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace bench {

long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

std::optional<TemporaryFolder> TemporaryFolder::Make() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        return std::nullopt;
    std::string pattern = (base / "uzhimchik-bench-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
    name.push_back('\0');
    if (!::mkdtemp(name.data()))
        return std::nullopt;
    return TemporaryFolder(std::string(name.data()));
}

TemporaryFolder::~TemporaryFolder() {
    // A moved-from object has an empty path and must leave the folder to its new owner.
    if (path_.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

}  // namespace bench
