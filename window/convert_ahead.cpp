/*
 * Hands a kernel::RunAhead two callbacks, one that estimates a file's memory and one that converts
 * it, and gives the results back in batch order. Convert leaves the decode in its returned Outcome
 * but puts the output in outputs_, and Take joins the two again by file index. lock_ guards
 * outputs_, the stop flag and the count of outputs in making. next_ is used without it, so Take
 * and HeldOnlyLatest belong on one thread.
 */
#include "window/convert_ahead.h"

#include <utility>

#include "platform/forms/off_thread.h"
#include "platform/kernel/worker_pool.h"

namespace window {

ConvertAhead::ConvertAhead(std::vector<std::string> names, const dropped::DecodeFor& settings,
                           std::optional<ahead::OutputFor> output)
    : names_(std::move(names)),
      settings_(settings),
      output_(std::move(output)),
      ahead_(
          names_.size(), kernel::WorkerCount(), kernel::RunAheadCap(),
          [this](std::size_t i) -> std::optional<std::size_t> {
              const std::optional<std::size_t> decode = dropped::Cost(names_[i], settings_);
              if (!decode || !output_)
                  return decode;
              return *decode + ahead::OutputCost(*output_, *decode);
          },
          [this](std::size_t i) { return Convert(i); }) {}

ConvertAhead::Outcome ConvertAhead::Convert(std::size_t index) {
    Outcome outcome;
    try {
        outcome.decoded.emplace(dropped::Read(names_[index], settings_));
        if (!output_ || !*outcome.decoded)
            return outcome;
        {
            // The flag is read and the count raised under one lock, so StopOutputs either waits
            // for this output or keeps it from starting.
            std::lock_guard guard(lock_);
            if (outputs_stopped_)
                return outcome;
            ++outputs_in_making_;
        }
        std::optional<ahead::MadeOutput> made;
        try {
            made = ahead::MakeOutput((*outcome.decoded)->picture, *output_);
        } catch (...) {
            // The window draws and writes it at its turn, and tells what failed then.
        }
        // A stop may have come while MakeOutput ran unlocked. The output is then dropped before
        // the count falls, so StopOutputs cannot return ahead of its removal.
        std::lock_guard guard(lock_);
        if (!outputs_stopped_ && made)
            outputs_.emplace(index, std::move(*made));
        else
            made.reset();
        --outputs_in_making_;
        made_.notify_all();
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    return outcome;
}

std::optional<ConvertAhead::Taken> ConvertAhead::Take(const std::string& name,
                                                      const dropped::DecodeFor& settings) {
    if (next_ >= names_.size() || names_[next_] != name || !(settings == settings_))
        return std::nullopt;
    const std::size_t index = next_++;
    // Convert stores the output before it returns its outcome, so once this wait ends the lookup
    // below finds whatever was made.
    Outcome outcome = forms::OffThread([&] { return ahead_.Take(index); });
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    Taken taken{std::move(*outcome.decoded), std::nullopt};
    std::lock_guard guard(lock_);
    if (const auto made = outputs_.find(index); made != outputs_.end()) {
        taken.output.emplace(std::move(made->second));
        outputs_.erase(made);
    }
    return taken;
}

void ConvertAhead::HeldOnlyLatest() {
    // After files 0, 1 and 2 are taken next_ is 3, and 2 is passed: the latest file, which the
    // window still holds.
    if (next_ > 0)
        ahead_.ReleaseBefore(next_ - 1);
}

void ConvertAhead::StopOutputs() {
    std::unique_lock guard(lock_);
    outputs_stopped_ = true;
    made_.wait(guard, [this] { return outputs_in_making_ == 0; });
    outputs_.clear();
}

}  // namespace window
