#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "platform/kernel/run_ahead.h"
#include "window/dropped_file.h"

namespace window {

// The files of a batch read and decoded ahead of their turn, on threads of their own, as
// many at once as the workers and the memory cap allow, while the window converts the one
// in hand; the window takes them one by one, in the batch's order, and names, writes and
// reports each in that order as it would have without them.
class DecodeAhead {
public:
    DecodeAhead(std::vector<std::string> names, const dropped::DecodeFor& settings);

    // The decode of `name` when it is the batch's next file and is decoded for `settings`,
    // waited for off the window's thread; nothing otherwise, and the caller decodes it
    // itself. A failure of the decoder's own (no memory) is thrown again here.
    std::optional<core::Result<dropped::Decoded>> Take(const std::string& name,
                                                       const dropped::DecodeFor& settings);
    // The window holds none of the pictures taken before the latest one any more.
    void HeldOnlyLatest();

    // The most that the decodes admitted at once were estimated to need.
    std::size_t PeakEstimate() const { return ahead_.PeakHeld(); }

private:
    struct Outcome {
        std::optional<core::Result<dropped::Decoded>> decoded;
        std::exception_ptr failure;
    };

    const std::vector<std::string> names_;
    const dropped::DecodeFor settings_;
    std::size_t next_ = 0;
    kernel::RunAhead<Outcome> ahead_;
};

}  // namespace window
