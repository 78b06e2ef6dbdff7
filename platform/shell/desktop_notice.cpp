/*
 * Talks over D-Bus to the desktop's notification server and its file manager. The constructor
 * finds out once whether a server answers, and later calls go by that result. Show sends the id
 * from the previous showing, so the notice is replaced rather than added, and subscribes to the
 * server's signals the first time a button goes out. Those signals set flags in NoticeSignals,
 * which WaitForAction watches while it runs events. ShowFolder uses none of this state and falls
 * back to ShellExecuteA.
 */
#include "platform/shell/desktop_notice.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <cstdlib>

#include "platform/shell/shell.h"

namespace shell {

namespace {

// Serves as both the bus name and the interface name in the calls below.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// Sent with the button and compared when ActionInvoked comes back, so both uses must stay the
// same.
const QString kActionKey = QStringLiteral("open");
// A call that a server does not answer within this is taken as no server.
constexpr int kCallTimeoutMs = 3000;

QString Qs(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A session bus only where the session names one: with none, libdbus would try to start
// one, which may take seconds.
bool SessionBusNamed() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address;
}

}  // namespace

// Hears the server's signals for our notification.
class NoticeSignals : public QObject {
    Q_OBJECT
public:
    // 0 until a showing succeeds; Notify takes 0 as a request for a new notification.
    quint32 id = 0;
    bool closed = false;
    bool invoked = false;

public slots:
    void ActionInvoked(quint32 notification, const QString& key) {
        // The signals can concern other programs' notifications too, so the id has to match as
        // well as the key.
        if (notification == id && key == kActionKey)
            invoked = true;
    }
    void NotificationClosed(quint32 notification, quint32) {
        if (notification == id)
            closed = true;
    }
};

struct DesktopNotice::Impl {
    QString application;
    QString icon;
    std::optional<QDBusInterface> server;
    // Stays empty without a server, which makes OffersActions and ReadsMarkup answer false.
    QStringList capabilities;
    NoticeSignals heard;
    // Never cleared once set, so repeated showings do not connect the same slots again.
    bool listening = false;
};

DesktopNotice::DesktopNotice(std::string application, std::string icon)
    : impl_(std::make_unique<Impl>()) {
    impl_->application = Qs(application);
    impl_->icon = Qs(icon);
    if (!SessionBusNamed())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    impl_->server.emplace(kService, kPath, kService, bus);
    impl_->server->setTimeout(kCallTimeoutMs);
    // Doubles as the test for a server; it can hold up the constructor for as long as
    // kCallTimeoutMs.
    const QDBusReply<QStringList> capabilities = impl_->server->call("GetCapabilities");
    if (!capabilities.isValid()) {
        // Leaves the same state as having no bus, so the other methods need just one check.
        impl_->server.reset();
        return;
    }
    impl_->capabilities = capabilities.value();
}

DesktopNotice::~DesktopNotice() = default;

bool DesktopNotice::Available() const {
    return impl_->server.has_value();
}
bool DesktopNotice::OffersActions() const {
    return impl_->capabilities.contains(QStringLiteral("actions"));
}
bool DesktopNotice::ReadsMarkup() const {
    return impl_->capabilities.contains(QStringLiteral("body-markup"));
}

bool DesktopNotice::Show(std::string_view summary, std::string_view body,
                         std::optional<int> percent, std::string_view action) {
    if (!impl_->server)
        return false;
    QStringList actions;
    // The list holds pairs of key and caption. Where the server shows no buttons the pair is left
    // out and the notice still appears.
    if (!action.empty() && OffersActions())
        actions << kActionKey << Qs(action);
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), impl_->icon);
    if (percent)
        hints.insert(QStringLiteral("value"), *percent);
    if (!actions.isEmpty() && !impl_->listening) {
        // Before the showing, so that a quick answer is not missed.
        QDBusConnection bus = impl_->server->connection();
        bus.connect(kService, kPath, kService, "ActionInvoked", &impl_->heard,
                    SLOT(ActionInvoked(quint32, QString)));
        bus.connect(kService, kPath, kService, "NotificationClosed", &impl_->heard,
                    SLOT(NotificationClosed(quint32, quint32)));
        impl_->listening = true;
    }
    // The id passed is the one from the last successful showing, and -1 leaves the time on screen
    // to the server.
    const QDBusReply<quint32> shown =
        impl_->server->call("Notify", impl_->application, impl_->heard.id, impl_->icon, Qs(summary),
                            Qs(body), actions, hints, -1);
    // A refused update keeps the earlier id and flags, so the next call still addresses the
    // earlier notice.
    if (!shown.isValid())
        return false;
    impl_->heard.id = shown.value();
    // Flags left from an earlier showing would end the next wait at once.
    impl_->heard.closed = impl_->heard.invoked = false;
    return true;
}

bool DesktopNotice::WaitForAction(std::chrono::milliseconds limit) {
    // If no button was ever sent, the slots are not connected and nothing could end the wait
    // before its limit.
    if (!impl_->server || !impl_->listening || impl_->heard.id == 0)
        return false;
    QElapsedTimer waited;
    waited.start();
    // Wakes the wait now and then to look at the clock.
    QTimer wake;
    wake.start(100);
    // WaitForMoreEvents sleeps until something happens, so the limit is noticed at the next event,
    // at the latest about 100 ms late. A limit of 0 runs no events and returns the flag as it
    // stands.
    while (!impl_->heard.closed && !impl_->heard.invoked && waited.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return impl_->heard.invoked;
}

bool ShowFolder(const std::string& path) {
    if (SessionBusNamed()) {
        QDBusInterface manager(QStringLiteral("org.freedesktop.FileManager1"),
                               QStringLiteral("/org/freedesktop/FileManager1"),
                               QStringLiteral("org.freedesktop.FileManager1"),
                               QDBusConnection::sessionBus());
        manager.setTimeout(kCallTimeoutMs);
        // The file manager expects URLs, not paths; FullyEncoded turns a space into %20 and also
        // escapes Cyrillic letters.
        const QStringList folders{QUrl::fromLocalFile(Qs(path)).toString(QUrl::FullyEncoded)};
        if (const QDBusMessage answer = manager.call("ShowFolders", folders, QString());
            answer.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    // Reached without a session bus and also when the file manager answers with an error or not in
    // time.
    return ShellExecuteA(nullptr, "Open", path.c_str(), "", "", SW_SHOWNORMAL) > 32;
}

}  // namespace shell

#include "desktop_notice.moc"
