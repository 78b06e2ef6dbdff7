/*
 * Puts a one-shot hook in front of fstatat: each call first hands its name to ActOn, which runs
 * the armed action on a matching suffix, and then goes to the kernel by raw syscall.
 */
#include "tests/filing/interposed_stat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <utility>

namespace filing_test {
namespace {

std::mutex guard;
std::string watched;
std::function<void()> action;

void ActOn(const char* name) {
    std::function<void()> act;
    {
        const std::lock_guard lock(guard);
        if (!action || name == nullptr || !std::string_view(name).ends_with(watched))
            return;
        // Disarmed under the lock but run outside it, so an action that itself calls fstatat or
        // BeforeLookingAt neither deadlocks nor sets itself off again.
        act = std::exchange(action, nullptr);
    }
    act();
}

}  // namespace

void BeforeLookingAt(std::string name, std::function<void()> act) {
    const std::lock_guard lock(guard);
    watched = std::move(name);
    action = std::move(act);
}

}  // namespace filing_test

// Declared by <sys/stat.h>; defined here, it takes the C library's place in this program.
extern "C" int fstatat(int folder, const char* name, struct stat* info, int flags) {
    filing_test::ActOn(name);
    return static_cast<int>(::syscall(SYS_newfstatat, folder, name, info, flags));
}
