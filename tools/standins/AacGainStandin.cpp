/*
 * Measures the loudness of audio files and writes ReplayGain tags into them, leaving the audio
 * itself alone. RunAacGain turns the switches into GainOptions, adds the files to one
 * LoudnessSession, and only then computes gains with gainFor and writes the tags. The two passes
 * are needed because the album gain depends on all the measured files. A file that cannot be
 * measured or written is reported and counted as a failure, and the others still get their tags.
 */
#include "Standins.h"

#include "ArgValues.h"
#include "EncodeReport.h"
#include "LoudnessSession.h"
#include "ReplayGainTags.h"

#include <QFileInfo>

#include <cmath>

namespace {

// ReplayGain 2.0 reference loudness: 89 dB SPL.
constexpr double ReferenceLufs = -18.0;

struct GainOptions {
    bool album = false;
    bool preventClipping = false; // -k: lower the gain so that the peak stays below full scale
    bool keepTimestamp = false;   // -p
    double offsetDb = 0;          // /d n: a target n dB above the reference
};

double gainFor(double lufs, double peak, const GainOptions &options, bool *lowered)
{
    // A track at -26 LUFS with no offset gets -18 + 0 + 26 = +8 dB.
    double gain = ReferenceLufs + options.offsetDb - lufs;
    *lowered = false;
    if (options.preventClipping && peak > 0) {
        // The gain that lifts the peak exactly to full scale: a peak of 0.5 leaves about 6.02 dB,
        // so a wanted +8 dB is cut to that. A peak above 1 gives a negative limit. A peak of 0 has
        // no finite logarithm, hence the test above.
        const double headroom = -20.0 * std::log10(peak);
        if (gain > headroom) {
            gain = headroom;
            *lowered = true;
        }
    }
    return gain;
}

QString describe(const QString &what, double lufs, double gain, double peak, bool lowered)
{
    // One arg call fills all five markers in a single pass, so a "%2" inside a file name is not
    // taken for a marker.
    return QStringLiteral("%1 loudness %2 LUFS, gain %3, peak %4%5")
        .arg(what, QString::number(lufs, 'f', 2), FormatGain(gain), FormatPeak(peak),
             lowered ? QStringLiteral(" (lowered to prevent clipping)") : QString());
}

} // namespace

int RunAacGain(StandinConsole &console, const QStringList &args)
{
    static const QString usage = QStringLiteral("[-r] [-a] [-k|/c] [-t] [-p] [/d dB] <file> ...");
    ArgSpec spec;
    for (const char *flag : {"r", "a", "k", "c", "t", "p", "q"})
        spec.flags << QLatin1Char('-') + QLatin1String(flag) << QLatin1Char('/') + QLatin1String(flag);
    spec.valueOptions = {QStringLiteral("-d"), QStringLiteral("/d")};
    spec.trailingOperands = 1;
    ParsedArgs parsed = ParseArgs(args, spec);
    if (!parsed.error.isEmpty())
        return ReportUsage(console, parsed.error, usage);
    // Further files may come before the last one; anything else is not honoured.
    QStringList files;
    QStringList notHonoured;
    for (const QString &item : std::as_const(parsed.unknown)) {
        if (QFileInfo(item).isFile())
            files << item;
        else
            notHonoured << item;
    }
    // The trailing file goes last, which keeps the order of the command line. It has not been
    // checked yet; the measuring loop reports it if it does not exist.
    files += parsed.operands;
    GainOptions options;
    options.album = HasAny(parsed, {"-a", "/a"});
    options.preventClipping = HasAny(parsed, {"-k", "/k"});
    options.keepTimestamp = HasAny(parsed, {"-p", "/p"});
    const QString offsetText = ValueOf(parsed, {"-d", "/d"});
    if (!offsetText.isEmpty()) {
        bool ok = false;
        options.offsetDb = ParseSignedNumber(offsetText, &ok);
        if (!ok)
            return ReportUsage(console, QStringLiteral("-d needs a number of dB"), usage);
    }

    console.message(QStringLiteral("aacgain is not installed; SonicMill's stand-in writes ReplayGain 2.0 "
                                   "tags (measured with libebur128) instead of changing the audio."));
    for (const QString &item : std::as_const(notHonoured))
        console.message(QStringLiteral("not honoured: ") + item);

    LoudnessSession session;
    QStringList measured;
    int failures = 0;
    for (const QString &file : std::as_const(files)) {
        QString error;
        if (!QFileInfo(file).isFile())
            error = QStringLiteral("no such file");
        else if (session.add(file, &error)) {
            // Only files the session accepted are listed, in the order they were added: the
            // position in this list serves as the session's track index below.
            measured << file;
            continue;
        }
        console.message(file + QStringLiteral(": ") + error + QStringLiteral("; not changed."));
        ++failures;
    }
    ReplayGainValues album;
    // Silence has no finite loudness, so an all-silent album leaves the album values unset.
    if (options.album && !measured.isEmpty() && std::isfinite(session.albumLufs())) {
        bool lowered = false;
        const double gain = gainFor(session.albumLufs(), session.albumPeak(), options, &lowered);
        album.albumGain = FormatGain(gain);
        album.albumPeak = FormatPeak(session.albumPeak());
        console.message(describe(QStringLiteral("album"), session.albumLufs(), gain, session.albumPeak(), lowered));
    }
    for (int i = 0; i < measured.size(); ++i) {
        const QString &file = measured.at(i);
        const double lufs = session.trackLufs(i);
        // A silent track is skipped without counting as a failure, and gets no album values
        // either.
        if (!std::isfinite(lufs)) {
            console.message(file + QStringLiteral(": silent, no ReplayGain written."));
            continue;
        }
        bool lowered = false;
        const double gain = gainFor(lufs, session.trackPeak(i), options, &lowered);
        // Starts from the album values, so each file carries them beside its own; without -a they
        // are still unset.
        ReplayGainValues values = album;
        values.trackGain = FormatGain(gain);
        values.trackPeak = FormatPeak(session.trackPeak(i));
        QString error;
        if (!WriteReplayGain(file, values, options.keepTimestamp, &error)) {
            console.message(file + QStringLiteral(": ") + error + QStringLiteral("; not changed."));
            ++failures;
            continue;
        }
        console.message(describe(file + QStringLiteral(":"), lufs, gain, session.trackPeak(i), lowered) +
                        QStringLiteral("; tags written."));
    }
    return failures == 0 ? ExitOk : ExitFailed;
}
