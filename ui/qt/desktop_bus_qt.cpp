// Qt front end: notifications and launcher progress over the session bus.
#include "desktop_bus_qt.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace tessarin {
namespace {

using namespace Qt::StringLiterals;

// Sends two one-way D-Bus messages: a method call that raises a notification and a signal that
// carries launcher progress. Each function fetches the shared session bus anew and returns quietly
// when it is not connected, so callers need no check.
const QString kAppId = u"io.github.tessarin.Tessarin"_s;

}  // namespace

void send_desktop_notification(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
        u"org.freedesktop.Notifications"_s, u"Notify"_s);
    const QVariantMap hints{{u"desktop-entry"_s, kAppId}};
    // The argument types form the call's signature, so 0u has to stay unsigned and -1 signed. 0
    // replaces no earlier notification, and -1 leaves the display time to the service.
    call << u"Tessarin"_s << 0u << kAppId << summary << body << QStringList() << hints << -1;
    // Not waited for: without a notification service nothing happens.
    bus.send(call);
}

void send_launcher_progress(double progress, bool visible) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage update = QDBusMessage::createSignal(
        u"/io/github/tessarin/Tessarin"_s, u"com.canonical.Unity.LauncherEntry"_s, u"Update"_s);
    const QVariantMap properties{{u"progress"_s, progress}, {u"progress-visible"_s, visible}};
    update << u"application://"_s + kAppId + u".desktop"_s << properties;
    bus.send(update);
}

}  // namespace tessarin
