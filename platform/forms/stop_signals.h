#pragma once

#include <functional>
#include <memory>

#include "platform/kernel/signal_pipe.h"

class QSocketNotifier;

namespace forms {

// While one lives, SIGTERM, SIGINT and SIGHUP do not end the program: each becomes a call
// of on_stop with its number, made by the event loop of the thread that made this object
// (see kernel::SignalPipe). One at a time.
class StopSignals {
public:
    explicit StopSignals(std::function<void(int signal)> on_stop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void Read();

    std::function<void(int)> on_stop_;
    kernel::SignalPipe pipe_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace forms
