#include "intake/InfoReport.h"

#include "app/LogFiles.h"
#include "common/UnitTagTypes.h"
#include "intake/MediaInfoLibrary.h"
#include "intake/UnitFFProbeInformer.h"

#include <QFileInfo>
#include <QRegularExpression>

QStringList InfoReportLines(const QString &report)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = report.split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString InfoReportChildText(const QString &line)
{
    const int colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return line;
    return line.left(colon).trimmed() + QLatin1Char(':') + line.mid(colon + 1);
}

QVector<InfoReportNode> ParseInfoReport(const QStringList &lines)
{
    QVector<InfoReportNode> nodes;
    bool inSection = false;
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        if (!line.contains(QLatin1Char(':'))) {
            nodes.append({line, {}});
            inSection = true;
        } else if (inSection) {
            nodes.last().children.append(InfoReportChildText(line));
        } else {
            nodes.append({InfoReportChildText(line), {}});
        }
    }
    return nodes;
}

QVector<InfoTagRow> InfoTagRows(const TTagInfo &info)
{
    auto row = [](const char *tag, const QString &value) {
        return InfoTagRow{QString::fromLatin1(tag), value};
    };
    return {
        row("Title", info.Title),
        row("Artist", info.Artist),
        row("Album", info.Album),
        row("Genre", info.Genre),
        row("Date", info.Date),
        row("Comment", info.Comment),
        row("Performer", info.Performer),
        row("Composer", info.Composer),
        row("Track", info.TrackNumber),
        row("Total Track", info.TotalTracks),
        row("Disc", info.DiscNumber),
        row("Total Disc", info.TotalDiscs),
        row("Album Artist", info.AlbumArtist),
        row("TitleSort", info.TitleSort),
        row("AlbumSort", info.AlbumSort),
        row("AlbumArtistSort", info.AlbumArtistSort),
        row("ComposerSort", info.ComposerSort),
        row("AlbumComposer", info.AlbumComposer),
        row("Artwork type", info.ImageType),
    };
}

QStringList InfoTagRowLines(const QVector<InfoTagRow> &rows)
{
    QStringList lines;
    for (const InfoTagRow &row : rows)
        lines.append(row.tag + QStringLiteral(": ") + row.value);
    return lines;
}

QString InfoPageCaption(InfoPage page)
{
    switch (page) {
    case InfoPage::MediaInfo:
        return QStringLiteral("MediaInfo");
    case InfoPage::FFProbe:
        return QStringLiteral("FFProbe");
    case InfoPage::Tags:
        return QStringLiteral("Tags");
    }
    return QString();
}

QString InfoExportFileName(InfoPage page)
{
    switch (page) {
    case InfoPage::MediaInfo:
        return QStringLiteral("mediainfo.txt");
    case InfoPage::FFProbe:
        return QStringLiteral("ffprobe.txt");
    case InfoPage::Tags:
        return QStringLiteral("tags.txt");
    }
    return QString();
}

bool WriteInfoText(const QString &path, const QStringList &lines)
{
    return WriteLogText(path, lines);
}

QString CannotWriteExportMessage(const QString &path)
{
    return QStringLiteral("Cannot write ") + path + QLatin1Char('.');
}

FileInformation GatherFileInformation(const QString &path, const QString &probeToolPath,
                                      LogWriter *log)
{
    FileInformation info;
    if (!QFileInfo(path).isFile())
        return info;
    TFFProbeInformer probe(path, probeToolPath);
    // A probe that cannot start or is stopped for taking too long leaves its
    // lines empty.
    RunProbe(probe, log);
    info.probeLines = probe.Lines;
    const MediaInfoFile media(path);
    if (media.isOpen())
        info.reportLines = InfoReportLines(media.inform());
    return info;
}
