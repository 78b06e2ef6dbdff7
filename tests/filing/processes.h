#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Real processes for the filing tests: the program itself, the FUSE file systems' daemons
// and their tools.
namespace filing_test {

// How a process ended: its exit status, or 128 + the signal that ended it, as a shell
// reports it.
struct Ended {
    int status = -1;
    std::string out;
    std::string err;
};

struct Start {
    Start(std::vector<std::string> command) : arguments(std::move(command)) {}
    std::vector<std::string> arguments;    // the program first, found on PATH
    std::filesystem::path folder;          // its current folder; the test's when empty
    std::vector<std::string> environment;  // NAME=VALUE added to the test's own
    int gate = -1;                         // a pipe's read end: the child waits for its end
};

// A started child; its standard output and error go to files of its own.
class Child {
public:
    explicit Child(const Start& start);
    Child(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();
    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    // Waits for the end; a child still running after `seconds` is killed and answers -1.
    Ended Wait(double seconds = 60);

private:
    pid_t pid_ = -1;
    std::filesystem::path out_, err_;
};

// Runs to the end.
Ended Run(const Start& start, double seconds = 60);

// A fresh folder, removed with everything in it afterwards (after unmounting what is
// mounted inside it).
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The names in a folder, sorted, hidden ones included; empty when it cannot be listed.
std::vector<std::string> Listing(const std::filesystem::path& folder);

}  // namespace filing_test
