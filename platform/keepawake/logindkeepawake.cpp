/*
 * Holds at most one inhibitor, and whether its descriptor is valid is the only state. A repeated
 * request while it is held does nothing, so calls are not counted and one false releases it. A
 * failure is logged and leaves the descriptor invalid, so the next setAwake(true) tries again.
 */
#include "logindkeepawake.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDebug>

namespace Verdalo {

void LogindKeepAwake::setAwake(bool on)
{
    if (!on) {
        // Replacing the descriptor with an empty one closes it, which ends the lock.
        if (inhibitor.isValid())
            inhibitor = QDBusUnixFileDescriptor();
        return;
    }
    if (inhibitor.isValid())
        return;

    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qDebug() << "Keep-awake: no system bus, the computer may go to sleep while a device is connected";
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QStringLiteral("Verdalo Pro")
         << QStringLiteral("A lighting controller is connected") << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call);
    if (!reply.isValid()) {
        qDebug().noquote() << QStringLiteral("Keep-awake: no inhibitor from the login manager (%1)")
                                  .arg(reply.error().message());
        return;
    }
    inhibitor = reply.value();
}

} // namespace Verdalo
