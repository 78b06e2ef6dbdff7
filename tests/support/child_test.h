#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace support {

// Runs the one test `test` (a disabled one, which a normal run skips) of this test program
// in a fresh process of its own, with `variable`=`value` in its environment: for figures
// such as a process's peak memory, which only a process of its own can give. Its test
// output goes to /dev/null, its errors to `log` (or where ours go, without one). Whether
// it exited with 0; nothing when it could not be started or waited for.
inline std::optional<bool> RunTestInChild(std::string_view variable, const std::string& value,
                                          const std::string& test,
                                          const std::filesystem::path& log = {}) {
    std::vector<std::string> env_texts = {std::string(variable) + "=" + value};
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with(variable))
            env_texts.emplace_back(*e);
    std::vector<char*> env;
    for (std::string& text : env_texts)
        env.push_back(text.data());
    env.push_back(nullptr);
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string all = "--gtest_also_run_disabled_tests";
    std::string filter = "--gtest_filter=" + test;
    std::string quiet = "--gtest_brief=1";
    char* argv[] = {exe.data(), all.data(), filter.data(), quiet.data(), nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!log.empty())
        ::posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                           0644);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, env.data());
    ::posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid)
        return std::nullopt;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace support
