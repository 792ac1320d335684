#include "common/Debug.h"

#include <cstdio>

Q_LOGGING_CATEGORY(lcDebugMessage, "sonicmill.debug")

namespace {
QString &titleStorage()
{
    static QString title;
    return title;
}
} // namespace

QString ApplicationTitle()
{
    return titleStorage();
}

void SetApplicationTitle(const QString &title)
{
    titleStorage() = title;
}

void DebugMessage(const QString &text)
{
    if (!lcDebugMessage().isDebugEnabled())
        return;
    const QByteArray line =
        (QLatin1Char('[') + ApplicationTitle() + QStringLiteral("]: ") + text + QLatin1Char('\n'))
            .toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}
