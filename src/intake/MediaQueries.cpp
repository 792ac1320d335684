#include "intake/MediaQueries.h"

#include "common/TextHelpers.h"
#include "intake/MediaInfoLibrary.h"

#include <QFileInfo>

#include <cmath>

namespace
{

QString lowerSuffix(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

bool fileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

} // namespace

qint64 MediaInfoMsFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (IsDigits(trimmed))
        return trimmed.size() > 18 ? 0 : trimmed.toLongLong();
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > 9.0e15)
        return 0;
    return std::llround(value);
}

qint64 MediaDurationMs(const MediaInfoFile &file)
{
    QString text = file.get(MediaStream::Video, 0, QStringLiteral("Duration"));
    if (text.isEmpty())
        text = file.get(MediaStream::General, 0, QStringLiteral("Duration"));
    return MediaInfoMsFromText(text);
}

qint64 MediaDurationMs(const QString &path)
{
    if (!fileExists(path))
        return 0;
    MediaInfoFile file(path);
    return MediaDurationMs(file);
}

bool IsAudioOnlySource(const MediaInfoFile &file, const QString &path)
{
    if (!fileExists(path) || lowerSuffix(path) == QLatin1String("avs") || !file.hasInstance())
        return false;
    // "Count" of the video stream is the number of its fields, empty when
    // there is no video stream.
    const QString count = file.get(MediaStream::Video, 0, QStringLiteral("Count")).trimmed();
    return !IsDigits(count) || count.toLongLong() <= 0;
}

bool IsAudioOnlySource(const QString &path)
{
    if (!fileExists(path) || lowerSuffix(path) == QLatin1String("avs"))
        return false;
    return IsAudioOnlySource(MediaInfoFile(path), path);
}

static bool inMp4Family(const QString &path)
{
    static const QStringList mp4Family = {QStringLiteral("m4a"), QStringLiteral("m4b"),
                                          QStringLiteral("aac"), QStringLiteral("mp4")};
    return mp4Family.contains(lowerSuffix(path));
}

bool IsAlacSource(const MediaInfoFile &file, const QString &path)
{
    if (!fileExists(path) || !inMp4Family(path))
        return false;
    QString format = file.get(MediaStream::Audio, 0, QStringLiteral("Format"));
    if (format.isEmpty())
        format = file.get(MediaStream::General, 0, QStringLiteral("Format"));
    return format.toLower() == QLatin1String("alac");
}

bool IsAlacSource(const QString &path)
{
    if (!fileExists(path) || !inMp4Family(path))
        return false;
    return IsAlacSource(MediaInfoFile(path), path);
}

static bool losslessByExtension(const QString &path)
{
    static const QStringList lossless = {QStringLiteral("flac"), QStringLiteral("ape"),
                                         QStringLiteral("tak"),  QStringLiteral("tta"),
                                         QStringLiteral("wv"),   QStringLiteral("shn")};
    return lossless.contains(lowerSuffix(path));
}

bool IsLosslessSource(const MediaInfoFile &file, const QString &path)
{
    return losslessByExtension(path) || IsAlacSource(file, path);
}

bool IsLosslessSource(const QString &path)
{
    return losslessByExtension(path) || IsAlacSource(path);
}

int AudioChannelCount(const QString &path, int stream)
{
    if (!fileExists(path))
        return 2;
    return AudioChannelCount(MediaInfoFile(path), stream);
}

int AudioChannelCount(const MediaInfoFile &file, int stream)
{
    QString text = file.get(MediaStream::Audio, stream, QStringLiteral("Channel(s)"));
    if (text.isEmpty())
        text = file.get(MediaStream::General, stream, QStringLiteral("Channel(s)"));
    text = text.trimmed();
    if (!IsDigits(text) || text.size() > 6)
        return 2;
    return text.toInt();
}

int MediaStreamCount(const MediaInfoFile &file, bool audio)
{
    const QString text =
        file.get(audio ? MediaStream::Audio : MediaStream::Video, 0, QStringLiteral("StreamCount"));
    if (!IsDigits(text) || text.size() > 6)
        return 0;
    return text.toInt();
}
