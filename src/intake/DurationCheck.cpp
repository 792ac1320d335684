#include "intake/DurationCheck.h"

#include "common/TextHelpers.h"
#include "intake/MediaInfoLibrary.h"
#include "intake/MediaQueries.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <cmath>

namespace
{

const int kProbeTimeoutMs = 30000;

// "key=value" lines of ffprobe's default writer without section wrappers.
QString valueOf(const QStringList &lines, const QString &key)
{
    const QString prefix = key + QLatin1Char('=');
    for (const QString &line : lines) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return QString();
}

} // namespace

bool LibraryDurationUnreliable(const MediaInfoFile &file)
{
    QString format = file.get(MediaStream::Audio, 0, QStringLiteral("Format"));
    if (format.isEmpty())
        format = file.get(MediaStream::General, 0, QStringLiteral("Format"));
    return format.trimmed().compare(QLatin1String("WavPack"), Qt::CaseInsensitive) == 0;
}

qint64 ProbeToolDurationMs(const QString &probeTool, const QString &path)
{
    if (probeTool.isEmpty())
        return 0;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(probeTool,
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                   QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                   QStringLiteral("stream=duration_ts,time_base"), QStringLiteral("-of"),
                   QStringLiteral("default=noprint_wrappers=1"), QStringLiteral("-i"), path});
    if (!process.waitForStarted(kProbeTimeoutMs))
        return 0;
    if (!process.waitForFinished(kProbeTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return 0;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return 0;
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    const QString ticks = valueOf(lines, QStringLiteral("duration_ts"));
    const QStringList base = valueOf(lines, QStringLiteral("time_base")).split(QLatin1Char('/'));
    if (!IsDigits(ticks) || ticks.size() > 18 || base.size() != 2 || !IsDigits(base.at(0)) ||
        !IsDigits(base.at(1)) || base.at(0).size() > 9 || base.at(1).size() > 9)
        return 0;
    const double numerator = base.at(0).toDouble();
    const double denominator = base.at(1).toDouble();
    if (numerator <= 0 || denominator <= 0)
        return 0;
    const double ms = ticks.toDouble() * numerator / denominator * 1000.0;
    return std::isfinite(ms) && ms < 9.0e15 ? std::llround(ms) : 0;
}

qint64 CheckedDurationMs(const MediaInfoFile &file, const QString &path, const QString &probeTool)
{
    const qint64 library = MediaDurationMs(file);
    if (!LibraryDurationUnreliable(file))
        return library;
    const qint64 probed = ProbeToolDurationMs(probeTool, path);
    return probed > 0 ? probed : library;
}
