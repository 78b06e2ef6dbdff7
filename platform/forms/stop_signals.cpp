#include "platform/forms/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace forms {

namespace {

// The pipe's write end for the handler; -1 while no StopSignals lives.
volatile std::sig_atomic_t g_write_end = -1;

void WriteSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal that the loop will read.
    if (g_write_end >= 0)
        (void)!::write(g_write_end, &number, 1);
    errno = saved;
}

}  // namespace

StopSignals::StopSignals(std::function<void(int)> on_stop) : on_stop_(std::move(on_stop)) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;  // the signals keep their usual effect
    read_end_ = kernel::UniqueFd(ends[0]);
    write_end_ = kernel::UniqueFd(ends[1]);
    notifier_ = std::make_unique<QSocketNotifier>(read_end_.get(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { Read(); });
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

StopSignals::~StopSignals() {
    if (!notifier_)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &previous_[i], nullptr);
    g_write_end = -1;
}

void StopSignals::Read() {
    unsigned char numbers[16];
    for (;;) {
        const ssize_t got = ::read(read_end_.get(), numbers, sizeof numbers);
        if (got <= 0)
            return;
        for (ssize_t i = 0; i < got; ++i)
            if (on_stop_)
                on_stop_(numbers[i]);
    }
}

}  // namespace forms
