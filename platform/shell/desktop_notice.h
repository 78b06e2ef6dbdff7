#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// One notification of the desktop's notification server (org.freedesktop.Notifications on
// the session bus), shown and then updated in place. Without a session bus, or without a
// server on it, every call does nothing. Needs a running QCoreApplication.
class DesktopNotice {
public:
    // `application` and `icon` (an icon name or a desktop entry's name) go with every
    // showing.
    DesktopNotice(std::string application, std::string icon);
    ~DesktopNotice();
    DesktopNotice(const DesktopNotice&) = delete;
    DesktopNotice& operator=(const DesktopNotice&) = delete;

    // Whether a server answered.
    bool Available() const;
    // Whether the server shows actions (buttons), and whether it reads markup in bodies.
    bool OffersActions() const;
    bool ReadsMarkup() const;

    // Shows the notification, or updates the one shown. `percent` asks for a progress bar
    // where the server draws one. `action`, when not empty, is the caption of a button that
    // WaitForAction waits for. False when the server did not take it.
    bool Show(std::string_view summary, std::string_view body,
              std::optional<int> percent = std::nullopt, std::string_view action = {});

    // Runs events until the notification is closed or its action is chosen, for at most
    // `limit`; true when the action was chosen.
    bool WaitForAction(std::chrono::milliseconds limit);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Asks the desktop's file manager to show the folder `path` (org.freedesktop.FileManager1
// on the session bus), else hands it to the desktop's handler for folders. True when one of
// them took it.
bool ShowFolder(const std::string& path);

}  // namespace shell
