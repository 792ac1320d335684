#include "intake/ProbeOutput.h"

#include "common/IniFile.h"
#include "common/TextHelpers.h"

#include <QRegularExpression>

QStringList SplitToolOutput(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (lines.constLast().isEmpty())
        lines.removeLast(); // the final line end
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

QStringList ProbeIniLines(const QStringList &captured)
{
    static const QRegularExpression header(QStringLiteral("^\\[[A-Za-z0-9_.]+\\]$"));
    QStringList kept;
    bool inSection = false;
    for (const QString &line : captured) {
        const QString trimmed = line.trimmed();
        if (header.match(trimmed).hasMatch()) {
            inSection = true;
            kept.append(trimmed);
        } else if (inSection && !trimmed.startsWith(QLatin1Char('[')) &&
                   !trimmed.startsWith(QLatin1Char('#')) && !trimmed.startsWith(QLatin1Char(';')) &&
                   trimmed.indexOf(QLatin1Char('=')) > 0) {
            kept.append(line);
        }
    }
    return kept;
}

static IniFile probeIni(const QStringList &captured)
{
    return IniFile::fromText(ProbeIniLines(captured).join(QLatin1Char('\n')));
}

QStringList AudioStreamIndexesFromIni(const QStringList &captured)
{
    const IniFile ini = probeIni(captured);
    QStringList indexes;
    for (const QString &section : ini.sections()) {
        if (ini.readString(section, QStringLiteral("codec_type")) == QLatin1String("audio"))
            indexes.append(ini.readString(section, QStringLiteral("index"), QStringLiteral("0")));
    }
    return indexes;
}

double DurationMsFromIni(const QStringList &captured)
{
    const IniFile ini = probeIni(captured);
    for (const QString &section : ini.sections()) {
        const QString count =
            ini.readString(section, QStringLiteral("duration_ts"), QStringLiteral("0"));
        QString base = ini.readString(section, QStringLiteral("time_base"), QStringLiteral("0"));
        base.remove(QLatin1String("1/"));
        if (!IsDigits(count) || !IsDigits(base))
            continue;
        bool countOk = false;
        bool baseOk = false;
        const qint64 ticks = count.toLongLong(&countOk);
        const qint64 denominator = base.toLongLong(&baseOk);
        if (!countOk || !baseOk || denominator == 0)
            return 0;
        return double(ticks) / double(denominator) * 1000.0;
    }
    return 0;
}

TRGInfo RGInfoFromJsonLines(const QStringList &captured)
{
    static const QString keys[4] = {
        QStringLiteral("\"REPLAYGAIN_ALBUM_GAIN\":"), QStringLiteral("\"REPLAYGAIN_ALBUM_PEAK\":"),
        QStringLiteral("\"REPLAYGAIN_TRACK_GAIN\":"), QStringLiteral("\"REPLAYGAIN_TRACK_PEAK\":")};
    TRGInfo info;
    QString *targets[4] = {&info.AlbumGain, &info.AlbumPeak, &info.TrackGain, &info.TrackPeak};
    for (const QString &raw : captured) {
        const QString line = raw.trimmed();
        for (int k = 0; k < 4; ++k) {
            if (line.left(24) != keys[k])
                continue;
            QString value = line;
            value.remove(keys[k]);
            value.remove(QLatin1Char('"'));
            value.remove(QLatin1Char(','));
            value.remove(QLatin1String("dB"));
            *targets[k] = value.trimmed();
            break;
        }
    }
    return info;
}

QString FirstLineOrNoPicture(const QStringList &captured)
{
    return captured.isEmpty() ? NoPictureMarker() : captured.constFirst();
}
