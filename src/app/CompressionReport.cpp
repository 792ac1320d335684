#include "app/CompressionReport.h"

#include "app/LogFiles.h"
#include "app/LogWriter.h"

#include <QFileInfo>

namespace {

struct Sizes {
    qint64 source = 0;
    qint64 output = 0;
};

double Percent(qint64 part, qint64 whole)
{
    return double(part) * 100.0 / double(whole);
}

// The report line of one pair; counts the pair into the total when it has a
// ratio to count.
QString PairLine(const TCompressionFileNamesPair &pair, Sizes &total)
{
    const QFileInfo source(pair.SourcePath);
    const QFileInfo output(pair.OutputPath);
    if (!source.isFile())
        return QStringLiteral("Source doesn't exist ") + pair.SourcePath;
    if (!output.isFile())
        return QStringLiteral("Destination doesn't exist ") + pair.OutputPath;
    if (source.size() == 0)
        return QStringLiteral("Source is empty ") + pair.SourcePath;
    total.source += source.size();
    total.output += output.size();
    if (output.size() > 0)
        return QLatin1Char('[') + FormatCompressionRatio(Percent(output.size(), source.size()))
            + QStringLiteral("%] ") + pair.SourcePath + QStringLiteral(" to ") + pair.OutputPath;
    return QStringLiteral("Destination is empty ") + pair.OutputPath;
}

} // namespace

QString FormatCompressionRatio(double percent)
{
    QString text = QString::number(percent, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text.startsWith(QStringLiteral("0.")))
        text.remove(0, 1);
    return text.isEmpty() ? QStringLiteral("0") : text;
}

void WriteCompressionReport(const TCompressionFileNamesPairs &pairs, LogWriter &log,
                            const std::function<void()> &processEvents)
{
    Sizes total;
    for (const TCompressionFileNamesPair &pair : pairs) {
        if (processEvents)
            processEvents();
        log.writeLog(LogChannel::Compression, PairLine(pair, total));
    }
    if (total.source > 0)
        log.writeLog(LogChannel::Compression,
                     QLatin1Char('[') + FormatCompressionRatio(Percent(total.output, total.source))
                         + QStringLiteral("%] Total compression."));
    log.writeLog(LogChannel::Compression, LogEndLine());
    log.writeLog(LogChannel::Compression, QString());
}
