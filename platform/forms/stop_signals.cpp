/*
 * Has Qt's event loop watch the signal pipe and passes what arrives there to on_stop, one signal
 * at a time.
 */
#include "platform/forms/stop_signals.h"

#include <QSocketNotifier>

namespace forms {

StopSignals::StopSignals(std::function<void(int)> on_stop) : on_stop_(std::move(on_stop)) {
    if (!pipe_.ok())
        return;  // the signals keep their usual effect
    notifier_ = std::make_unique<QSocketNotifier>(pipe_.descriptor(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { Read(); });
}

// The notifier, declared after the pipe, is destroyed before the descriptor it watches.
StopSignals::~StopSignals() = default;

void StopSignals::Read() {
    for (const int signal : pipe_.Take())
        if (on_stop_)
            on_stop_(signal);
}

}  // namespace forms
