#pragma once

#include <csignal>
#include <iterator>
#include <vector>

#include "platform/kernel/unique_fd.h"

namespace kernel {

// While one lives, SIGTERM, SIGINT and SIGHUP do not end the process: the handler only
// writes the signal's number into a pipe, which is all a handler may do safely, and the
// one who watches descriptor() takes them. A signal that was ignored stays ignored; the
// handlers that were there before come back with its end. One at a time.
class SignalPipe {
public:
    // The signals it takes.
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

    SignalPipe();
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    // False when no pipe could be made: the signals then keep their usual effect.
    bool ok() const noexcept { return static_cast<bool>(read_end_); }
    // Readable while signals wait to be taken.
    int descriptor() const noexcept { return read_end_.get(); }
    // The signals that came since the last call, in their order.
    std::vector<int> Take();

private:
    UniqueFd read_end_;
    UniqueFd write_end_;
    struct sigaction previous_[std::size(kSignals)] = {};
};

}  // namespace kernel
