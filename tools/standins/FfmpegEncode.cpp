/*
 * Carries one ffmpeg encode from the announcement to the finished file. ffmpeg's messages supply
 * the input length and its progress stream the position; both feed one FfmpegProgress, whose
 * numbers the caller's function turns into progress lines. ffmpeg writes to a partial file, which
 * takes the requested name only after the exit code, the end marker and the file's size have been
 * checked.
 */
#include "FfmpegEncode.h"

#include "ChildRun.h"
#include "EncodeReport.h"
#include "PartialOutput.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

// Follows ffmpeg's "-progress" stream (key=value lines on standard output) and
// the input length from the "Duration:" line of its messages.
class FfmpegProgress
{
public:
    void addMessageLine(const QString &line)
    {
        static const QRegularExpression duration(
            QStringLiteral("^Duration:\\s*(\\d+):(\\d\\d):(\\d\\d(?:\\.\\d+)?)"));
        // The first length found stays. "Duration: 00:01:02.50" gives 0 * 3600 + 1 * 60 + 2.5 =
        // 62.5 seconds.
        if (m_totalSeconds > 0)
            return;
        const QRegularExpressionMatch m = duration.match(line);
        if (m.hasMatch())
            m_totalSeconds = m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 +
                             m.captured(3).toDouble();
    }
    // Returns true when the line moved the position.
    bool addProgressLine(const QString &line)
    {
        // Remembered because RunFfmpegPlan treats a stream without this marker as a failure, even
        // when the exit code is 0.
        if (line == QLatin1String("progress=end")) {
            m_ended = true;
            return false;
        }
        static const QString key = QStringLiteral("out_time_us=");
        if (!line.startsWith(key))
            return false;
        bool ok = false;
        const qint64 us = line.mid(key.size()).toLongLong(&ok);
        // A value that is no number, or a negative one, leaves the last good position in place.
        if (!ok || us < 0)
            return false;
        m_doneSeconds = us / 1e6;
        return true;
    }
    double totalSeconds() const { return m_totalSeconds; }
    // The muxer's last timestamp may pass the input's length by a frame.
    double doneSeconds() const
    {
        return m_totalSeconds > 0 ? qMin(m_doneSeconds, m_totalSeconds) : m_doneSeconds;
    }
    bool ended() const { return m_ended; }
    // Below 100 until the output is in place.
    int runningPercent() const
    {
        if (m_totalSeconds <= 0)
            return 0;
        // 1.05 of 2.5 seconds gives 42. A position at or past the end still gives 99, since the
        // file has yet to be checked and renamed.
        return qBound(0, static_cast<int>(std::floor(m_doneSeconds * 100 / m_totalSeconds)), 99);
    }

private:
    double m_totalSeconds = 0;
    double m_doneSeconds = 0;
    bool m_ended = false;
};

} // namespace

QString FfmpegFileUrl(const QString &path)
{
    return QStringLiteral("file:") + path;
}

int RunFfmpegPlan(StandinConsole &console, const FfmpegPlan &plan, const ProgressLine &progressLine)
{
    AnnounceStandIn(console, plan.product, plan.encodedBy, plan.notHonoured);
    if (!QFileInfo(plan.input).isFile()) {
        console.message(QStringLiteral("cannot read the input file ") + plan.input);
        return ExitFailed;
    }
    PartialOutput partial(plan.output);
    QStringList args = {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y")};
    args += plan.inputOptions;
    args += {QStringLiteral("-i"), FfmpegFileUrl(plan.input), QStringLiteral("-map"),
             QStringLiteral("0:a:0")};
    args += plan.outputOptions;
    // The audio goes to a file, so standard output is free for the key=value lines. The output
    // name comes last because ffmpeg applies options to the file that follows them.
    args += {QStringLiteral("-progress"), QStringLiteral("pipe:1"), QStringLiteral("-stats_period"),
             QStringLiteral("0.1"), QStringLiteral("-nostats"), FfmpegFileUrl(partial.path())};

    FfmpegProgress progress;
    LineTail messages;
    messages.onLine = [&](const QString &line) { progress.addMessageLine(line); };
    LineTail progressStream(1);
    // Nothing is printed until the length is known, because a percentage needs it.
    progressStream.onLine = [&](const QString &line) {
        if (progress.addProgressLine(line) && progress.totalSeconds() > 0)
            console.progress(progressLine(progress.runningPercent(), progress.doneSeconds(),
                                          progress.totalSeconds()));
    };
    const int exitCode = RunChild(QStringLiteral("ffmpeg"), args,
                                  {[&](const QByteArray &d) { progressStream.add(d); },
                                   [&](const QByteArray &d) { messages.add(d); }});
    const QFileInfo written(partial.path());
    if (exitCode != 0 || !progress.ended() || !written.isFile() || written.size() == 0) {
        partial.discard();
        ReportInnerFailure(console, QStringLiteral("ffmpeg"), exitCode, messages.lines());
        return ExitFailed;
    }
    QString error;
    if (!partial.commit(&error)) {
        console.message(QStringLiteral("cannot write ") + plan.output + QStringLiteral(": ") + error);
        return ExitFailed;
    }
    // Without a known length, the last position serves as the total, so the closing line shows
    // equal times.
    const double total = progress.totalSeconds() > 0 ? progress.totalSeconds() : progress.doneSeconds();
    console.finishProgress(progressLine(100, total, total));
    return ExitOk;
}
