/*
 * Decodes a batch through a kernel::RunAhead, whose callbacks estimate a file's cost and read it.
 * Take matches the caller's file against next_ and collects that file's Outcome. next_ has no
 * lock, so Take and HeldOnlyLatest belong on one thread.
 */
#include "window/decode_ahead.h"

#include <utility>

#include "platform/forms/off_thread.h"
#include "platform/kernel/worker_pool.h"

namespace window {

DecodeAhead::DecodeAhead(std::vector<std::string> names, const dropped::DecodeFor& settings)
    : names_(std::move(names)),
      settings_(settings),
      ahead_(
          names_.size(), kernel::WorkerCount(), kernel::RunAheadCap(),
          [this](std::size_t i) { return dropped::Cost(names_[i], settings_); },
          [this](std::size_t i) {
              Outcome outcome;
              try {
                  outcome.decoded.emplace(dropped::Read(names_[i], settings_));
              } catch (...) {
                  // Kept instead of thrown here, so that it surfaces in Take, on the caller's side
                  // and at the file's turn.
                  outcome.failure = std::current_exception();
              }
              return outcome;
          }) {}

std::optional<core::Result<dropped::Decoded>> DecodeAhead::Take(
    const std::string& name, const dropped::DecodeFor& settings) {
    if (next_ >= names_.size() || names_[next_] != name || !(settings == settings_))
        return std::nullopt;
    // Advanced before the wait, so a file whose decode threw is not offered again; a mismatch
    // above leaves next_ where it was.
    const std::size_t index = next_++;
    Outcome outcome = forms::OffThread([&] { return ahead_.Take(index); });
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    return std::move(outcome.decoded);
}

void DecodeAhead::HeldOnlyLatest() {
    if (next_ > 0)
        ahead_.ReleaseBefore(next_ - 1);
}

}  // namespace window
