#include "ui/LauncherEntryProgress.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>

namespace
{
const char LauncherInterface[] = "com.canonical.Unity.LauncherEntry";

// Looked at before the bus is touched: without an address the library could
// try to start a bus of its own.
bool sessionBusAvailable()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
           QDBusConnection::sessionBus().isConnected();
}
} // namespace

LauncherEntryProgress::LauncherEntryProgress(const QString &appUri) : m_appUri(appUri) {}

QString LauncherEntryProgress::DefaultAppUri()
{
    QString desktopFile = QGuiApplication::desktopFileName();
    if (desktopFile.isEmpty())
        desktopFile = QGuiApplication::applicationName().toLower();
    if (!desktopFile.endsWith(QLatin1String(".desktop")))
        desktopFile += QStringLiteral(".desktop");
    return QStringLiteral("application://") + desktopFile;
}

void LauncherEntryProgress::setState(State state)
{
    m_visible = state != State::None;
    send({{QStringLiteral("progress-visible"), m_visible}});
}

void LauncherEntryProgress::setValue(qint64 completed, qint64 total)
{
    const double progress = total > 0 ? qBound(0.0, double(completed) / double(total), 1.0) : 0.0;
    send({{QStringLiteral("progress"), progress}, {QStringLiteral("progress-visible"), m_visible}});
}

void LauncherEntryProgress::send(const QVariantMap &properties)
{
    if (!sessionBusAvailable())
        return;
    const QByteArray id =
        QCryptographicHash::hash(m_appUri.toUtf8(), QCryptographicHash::Md5).toHex();
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/com/canonical/unity/launcherentry/") + QString::fromLatin1(id),
        QLatin1String(LauncherInterface), QStringLiteral("Update"));
    signal << m_appUri << properties;
    QDBusConnection::sessionBus().send(signal);
}
