// Runs a fuzz target's entry point once on every file found under the folders and files
// given, the way libFuzzer would run one input, so that inputs which once made a target
// fail are tried again by every build. A target that finds a fault aborts the process.
// Usage: replay_<target> PATH...
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace {

namespace fs = std::filesystem;

bool Replay(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    // libFuzzer hands the target a buffer of exactly the input's size, so a read past the
    // end is caught under AddressSanitizer.
    std::vector<std::uint8_t> bytes(error ? 0 : size);
    if (error || !in.read(reinterpret_cast<char*>(bytes.data()),
                          static_cast<std::streamsize>(bytes.size()))) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    std::fprintf(stderr, "replaying %s (%zu bytes)\n", file.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path given(argv[i]);
        std::error_code error;
        if (fs::is_regular_file(given, error)) {
            if (!Replay(given))
                return 1;
            ++replayed;
            continue;
        }
        for (fs::recursive_directory_iterator it(given, error), end; !error && it != end;
             it.increment(error)) {
            if (!it->is_regular_file())
                continue;
            if (!Replay(it->path()))
                return 1;
            ++replayed;
        }
        if (error) {
            std::fprintf(stderr, "cannot read %s: %s\n", argv[i], error.message().c_str());
            return 1;
        }
    }
    // Nothing to replay means the folder was moved or emptied: that must not pass.
    if (replayed == 0) {
        std::fprintf(stderr, "no input found to replay\n");
        return 1;
    }
    std::fprintf(stderr, "replayed %d inputs\n", replayed);
    return 0;
}
