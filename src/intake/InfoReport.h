#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class LogWriter;
struct TTagInfo;

// What the information window shows for one source, built without any
// window so that it can be checked on its own.

// One top-level node of the MediaInfo tree: a section title of the report
// ("General", "Audio") and the "name: value" lines under it.
struct InfoReportNode {
    QString title;
    QStringList children;

    bool operator==(const InfoReportNode &o) const
    {
        return title == o.title && children == o.children;
    }
};

// The lines of libmediainfo's text report: split at line ends (LF, CR LF or
// CR), a final line end adding no empty line.
QStringList InfoReportLines(const QString &report);

// "Format                 : MPEG Audio" gives "Format: MPEG Audio": the part
// before the first ":" trimmed, ":", the rest unchanged.
QString InfoReportChildText(const QString &line);

// The tree of the report: a non-empty line without ":" opens a section; a
// line with ":" is a child of the latest section. A line with ":" before any
// section becomes a node of its own, so that nothing of the report is lost.
// Empty lines are passed over.
QVector<InfoReportNode> ParseInfoReport(const QStringList &lines);

// One row of the "Tags" list.
struct InfoTagRow {
    QString tag;
    QString value;
};

// The rows "Title", "Artist", ... "Artwork type" with the entry's values.
QVector<InfoTagRow> InfoTagRows(const TTagInfo &info);
// One line per row: tag + ": " + value.
QStringList InfoTagRowLines(const QVector<InfoTagRow> &rows);

// The window's three pages, in tab order.
enum class InfoPage { MediaInfo = 0, FFProbe = 1, Tags = 2 };
QString InfoPageCaption(InfoPage page);
// The name the export proposes for a page: "mediainfo.txt", "ffprobe.txt",
// "tags.txt".
QString InfoExportFileName(InfoPage page);
// Writes a page's lines as UTF-8 text; false when the file cannot be written.
bool WriteInfoText(const QString &path, const QStringList &lines);
// The error an export that cannot be written reports.
QString CannotWriteExportMessage(const QString &path);

// The probe tool's JSON report and libmediainfo's complete text report on a
// file. Both are empty for a file that does not exist; either is empty when
// its tool cannot read the file.
struct FileInformation {
    QStringList probeLines;
    QStringList reportLines;
};
FileInformation GatherFileInformation(const QString &path, const QString &probeToolPath,
                                      LogWriter *log);
