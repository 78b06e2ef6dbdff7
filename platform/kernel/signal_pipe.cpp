#include "platform/kernel/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kernel {

namespace {

// The pipe's write end for the handler; -1 while no SignalPipe lives.
volatile std::sig_atomic_t g_write_end = -1;

void WriteSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal that will be taken.
    if (g_write_end >= 0)
        (void)!::write(g_write_end, &number, 1);
    errno = saved;
}

}  // namespace

SignalPipe::SignalPipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    read_end_ = UniqueFd(ends[0]);
    write_end_ = UniqueFd(ends[1]);
    g_write_end = write_end_.get();
    struct sigaction action = {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], &action, &previous_[i]);
        // A signal the caller ignores (nohup, a background job's INT) stays ignored.
        if (previous_[i].sa_handler == SIG_IGN)
            ::sigaction(kSignals[i], &previous_[i], nullptr);
    }
}

SignalPipe::~SignalPipe() {
    if (!ok())
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &previous_[i], nullptr);
    g_write_end = -1;
}

std::vector<int> SignalPipe::Take() {
    std::vector<int> taken;
    unsigned char numbers[16];
    for (;;) {
        const ssize_t got = ::read(read_end_.get(), numbers, sizeof numbers);
        if (got <= 0)
            return taken;
        taken.insert(taken.end(), numbers, numbers + got);
    }
}

}  // namespace kernel
