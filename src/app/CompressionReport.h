#pragma once

#include <QString>
#include <QVector>

#include <functional>

class LogWriter;

// A source and the final output made from it, recorded by the job builders
// for the compression report.
struct TCompressionFileNamesPair {
    QString SourcePath;
    QString OutputPath;
};
using TCompressionFileNamesPairs = QVector<TCompressionFileNamesPair>;

// A percentage with up to three decimals, no trailing zeros and no leading
// zero before the point (the number pattern "#.###"): 57.5 -> "57.5",
// 0.25 -> ".25", 100 -> "100".
QString FormatCompressionRatio(double percent);

// Writes one line per pair to the compression report (ratio, or why there is
// none), then the total over the pairs whose two files exist and whose source
// is not empty, then the end line and an empty line. processEvents, when set,
// runs before each pair.
void WriteCompressionReport(const TCompressionFileNamesPairs &pairs, LogWriter &log,
                            const std::function<void()> &processEvents = {});
