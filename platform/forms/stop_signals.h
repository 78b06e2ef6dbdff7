#pragma once

#include <csignal>
#include <functional>
#include <memory>

#include "platform/kernel/unique_fd.h"

class QSocketNotifier;

namespace forms {

// While one lives, SIGTERM, SIGINT and SIGHUP do not end the program: each becomes a call
// of on_stop with its number, made by the event loop of the thread that made this object.
// The signal's handler only writes the number into a pipe, which is all a handler may do
// safely; the loop reads it. A signal that was ignored stays ignored; the handlers that were
// there before come back with its end. One at a time.
class StopSignals {
public:
    explicit StopSignals(std::function<void(int signal)> on_stop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signals it takes.
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

private:
    void Read();

    std::function<void(int)> on_stop_;
    kernel::UniqueFd read_end_;
    kernel::UniqueFd write_end_;
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_[std::size(kSignals)] = {};
};

}  // namespace forms
