#include "ui/LogindPowerActions.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {
const QString Service = QStringLiteral("org.freedesktop.login1");
constexpr int LogindTimeoutMs = 10000;

bool callLogind(const QString &path, const QString &interface, const QString &method,
                const QVariantList &args)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, path, interface, method);
    call.setArguments(args);
    return bus.call(call, QDBus::Block, LogindTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

bool callManager(const QString &method, const QVariantList &args)
{
    return callLogind(QStringLiteral("/org/freedesktop/login1"),
                      QStringLiteral("org.freedesktop.login1.Manager"), method, args);
}
} // namespace

bool LogindPowerActions::powerOff()
{
    return callManager(QStringLiteral("PowerOff"), {true});
}

bool LogindPowerActions::reboot()
{
    return callManager(QStringLiteral("Reboot"), {true});
}

bool LogindPowerActions::logOff()
{
    // The caller's own session: logind resolves "auto" from the calling process.
    const QByteArray sessionId = qgetenv("XDG_SESSION_ID");
    if (!sessionId.isEmpty())
        return callManager(QStringLiteral("TerminateSession"), {QString::fromUtf8(sessionId)});
    return callLogind(QStringLiteral("/org/freedesktop/login1/session/auto"),
                      QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Terminate"),
                      {});
}
