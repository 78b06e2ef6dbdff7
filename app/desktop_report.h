#pragma once

#include <chrono>
#include <cstddef>

#include "app/convert.h"
#include "platform/shell/desktop_notice.h"

namespace app {

// Tells the desktop how a conversion without a terminal went: one notification, which shows
// the progress of a batch that takes longer than a second and ends with the count, the
// refusals and, where the server offers buttons, one that opens the folder. Without a
// notification server it does nothing and costs nothing.
class DesktopReport {
public:
    DesktopReport();

    // After each file.
    void Progress(std::size_t done, std::size_t total);
    // At the end: the summary; then, while the button is offered, waits for it (at most
    // kActionWait) and opens the folder when it is chosen.
    void Finish(const ConvertTally& tally);

    static constexpr std::chrono::seconds kProgressAfter{1};
    static constexpr std::chrono::milliseconds kProgressEvery{250};
    static constexpr std::chrono::seconds kActionWait{30};

private:
    using Clock = std::chrono::steady_clock;
    shell::DesktopNotice notice_;
    Clock::time_point started_ = Clock::now();
    Clock::time_point shown_{};
};

}  // namespace app
