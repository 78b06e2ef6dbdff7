/*
 * Reports a conversion through a single notice_ object: Progress runs after each file and Finish
 * once at the end. Both return at once when no notification service is available.
 */
#include "app/desktop_report.h"

#include <filesystem>

#include "app/notice_text.h"

namespace app {

namespace {

constexpr std::string_view kOpenFolder = "Открыть папку";

}  // namespace

DesktopReport::DesktopReport() : notice_("Ужимчик", "org.example.uzhimchik") {}

void DesktopReport::Progress(std::size_t done, std::size_t total) {
    // The last file shows no progress, because Finish follows with the summary.
    if (!notice_.Available() || done >= total || total == 0)
        return;
    const Clock::time_point now = Clock::now();
    // Files done at 0.9, 1.1, 1.2 and 1.4 seconds update the notice at 1.1 and 1.4 only.
    if (now - started_ < kProgressAfter || now - shown_ < kProgressEvery)
        return;
    shown_ = now;
    (void)notice_.Show(notice_text::Progress(done, total), "", int(done * 100 / total));
}

void DesktopReport::Finish(const ConvertTally& tally) {
    if (!notice_.Available() || tally.total == 0)
        return;
    const std::string folder_name = std::filesystem::path(tally.folder).filename().string();
    const bool offer = tally.written > 0 && notice_.OffersActions();
    if (!notice_.Show(notice_text::Summary(tally.written, tally.total, folder_name),
                      notice_text::Body(tally.refusals, notice_.ReadsMarkup()), std::nullopt,
                      offer ? kOpenFolder : std::string_view()))
        return;
    // This blocks the caller until the button is chosen or the wait runs out.
    if (offer && notice_.WaitForAction(kActionWait))
        (void)shell::ShowFolder(tally.folder);
}

}  // namespace app
