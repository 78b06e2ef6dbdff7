/*
 * Starts programs by fork and exec, collects their output through temporary files, and keeps
 * folders that clean up after themselves. Child's constructor does its allocating before the fork
 * and hands the pid to Wait, which polls for the end and then reads both files; the destructor
 * kills what was never waited for and removes the files. A pid_ of -1 means there is nothing left
 * to kill or reap, so moving and waiting both set it.
 */
#include "tests/filing/processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace filing_test {

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The pid keeps test programs running side by side apart, the counter keeps the names within one
// program apart.
fs::path FreshName(const char* what) {
    static int counter = 0;
    return fs::temp_directory_path() /
           ("uzh-filing-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + what);
}

}  // namespace

Child::Child(const Start& start) : out_(FreshName(".out")), err_(FreshName(".err")) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    environment.insert(environment.end(), start.environment.begin(), start.environment.end());
    // Built before the fork: the child only calls what is safe after it.
    std::vector<char*> argv, envp;
    for (const std::string& argument : start.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    const std::string folder = start.folder.string();
    // Close-on-exec keeps these descriptors out of the started program; the dup2 copies at 1 and 2
    // do not inherit that flag and stay open.
    const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_ = ::fork();
    if (pid_ == 0) {
        // As a shell starts a program: the ending signals do what they do by default.
        for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGXFSZ})
            ::signal(signal_number, SIG_DFL);
        // A blocked signal mask survives exec just as ignored signals do, so it is emptied too.
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // Either a byte or end of file opens the gate, and each child takes one byte; only an
        // interrupted read is repeated.
        if (start.gate >= 0) {
            char byte;
            while (::read(start.gate, &byte, 1) < 0 && errno == EINTR) {
            }
        }
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The exit codes 126 and 127 reach the test as Ended::status. _exit skips the exit
        // handlers and stdio buffers copied from the parent.
        if (!folder.empty() && ::chdir(folder.c_str()) != 0)
            ::_exit(126);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
}

// The source is left with -1 and empty paths, so its destructor neither kills the child nor
// removes files the new owner still reads.
Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      out_(std::exchange(other.out_, {})),
      err_(std::exchange(other.err_, {})) {}

Child::~Child() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    if (!out_.empty())
        fs::remove(out_, ignored);
    if (!err_.empty())
        fs::remove(err_, ignored);
}

Ended Child::Wait(double seconds) {
    Ended ended;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    for (;;) {
        const pid_t got = ::waitpid(pid_, &status, WNOHANG);
        if (got == pid_)
            break;
        if (got < 0)
            return ended;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            // The child is reaped by now and its pid may be given to another process, so the
            // destructor must not signal it.
            pid_ = -1;
            ended.err = "still running after " + std::to_string(seconds) + " s";
            return ended;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pid_ = -1;
    // An exit with 3 gives 3; an end by SIGTERM, number 15, gives 143.
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ended.out = ReadAll(out_);
    ended.err = ReadAll(err_);
    return ended;
}

Ended Run(const Start& start, double seconds) {
    // The temporary Child lives until the full expression ends, so its files are removed only
    // after Wait has read them.
    return Child(start).Wait(seconds);
}

Scratch::Scratch() {
    std::string pattern = (fs::temp_directory_path() / "uzh-filing-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself. On failure path_ stays empty, which tells the
    // destructor to remove nothing.
    if (::mkdtemp(pattern.data()) != nullptr)
        path_ = pattern;
}

Scratch::~Scratch() {
    if (path_.empty())
        return;
    // FUSE mounts inside go first, or removing would reach into them.
    std::ifstream mounts("/proc/self/mounts");
    std::string device, point, rest;
    std::vector<std::string> inside;
    while (mounts >> device >> point && std::getline(mounts, rest))
        if (point.starts_with(path_.string() + "/"))
            inside.push_back(point);
    // Reverse order puts a nested mount before the one that holds it: "a/b" is detached before
    // "a".
    std::sort(inside.rbegin(), inside.rend());
    for (const std::string& mounted : inside)
        ::umount2(mounted.c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::permissions(path_, fs::perms::all, ignored);
    fs::remove_all(path_, ignored);
}

std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    // Directory order is unspecified; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace filing_test
