#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

namespace test_support {

// The first `bytes` bytes of a file (fewer when it is shorter): enough to tell its format.
inline std::string FileHead(const std::filesystem::path& path, std::size_t bytes) {
    std::ifstream in(path, std::ios::binary);
    std::string head(bytes, '\0');
    in.read(head.data(), std::streamsize(bytes));
    head.resize(std::size_t(in.gcount()));
    return head;
}

}  // namespace test_support
