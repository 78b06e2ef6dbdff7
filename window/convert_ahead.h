#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "platform/kernel/run_ahead.h"
#include "window/dropped_file.h"
#include "window/output_ahead.h"

namespace window {

// The files of a batch converted ahead of their turn, on threads of their own, as many at
// once as the workers and the memory cap allow, while the window names and publishes the
// one in hand: each read and decoded, and with an output given, drawn for its box and
// encoded into a file that has no name yet. The window takes them one by one, in the
// batch's order, and names, writes and reports each in that order as it would have
// without them.
class ConvertAhead {
public:
    ConvertAhead(std::vector<std::string> names, const dropped::DecodeFor& settings,
                 std::optional<ahead::OutputFor> output);

    struct Taken {
        core::Result<dropped::Decoded> decoded;
        std::optional<ahead::MadeOutput> output;
    };
    // The file `name` when it is the batch's next file and is decoded for `settings`,
    // waited for off the window's thread; nothing otherwise, and the caller decodes it
    // itself. A failure of the decoder's own (no memory) is thrown again here.
    std::optional<Taken> Take(const std::string& name, const dropped::DecodeFor& settings);
    // The window holds none of the pictures taken before the latest one any more.
    void HeldOnlyLatest();
    // Makes no more outputs: those made and not taken are removed, and those being made
    // are waited for and removed, so that the disk holds what the files before left on it
    // and nothing more. For an output that could not be written (a full disk), which the
    // window then writes itself, as it writes the rest. Blocks: off the window's thread.
    void StopOutputs();

    // The most that the files admitted at once were estimated to need.
    std::size_t PeakEstimate() const { return ahead_.PeakHeld(); }

private:
    struct Outcome {
        std::optional<core::Result<dropped::Decoded>> decoded;
        std::exception_ptr failure;
    };
    Outcome Convert(std::size_t index);

    const std::vector<std::string> names_;
    const dropped::DecodeFor settings_;
    const std::optional<ahead::OutputFor> output_;
    std::size_t next_ = 0;
    std::mutex lock_;
    std::condition_variable made_;
    bool outputs_stopped_ = false;
    int outputs_in_making_ = 0;
    std::map<std::size_t, ahead::MadeOutput> outputs_;  // made and not taken, by file
    kernel::RunAhead<Outcome> ahead_;
};

}  // namespace window
