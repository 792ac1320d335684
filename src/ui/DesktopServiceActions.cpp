#include "ui/DesktopServiceActions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>

namespace {
constexpr int FileManagerTimeoutMs = 3000;
}

bool ShowItemsInFileManager(const QString &file)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, FileManagerTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void DesktopServiceActions::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void DesktopServiceActions::openFolder(const QString &folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void DesktopServiceActions::showInFileManager(const QString &file)
{
    if (!ShowItemsInFileManager(file))
        openFolder(QFileInfo(file).absolutePath());
}

void DesktopServiceActions::playSound(const QString &wavFile)
{
    if (m_soundPlayer)
        m_soundPlayer(wavFile);
}
