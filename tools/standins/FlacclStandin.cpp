/*
 * Stands in for FLACCL by running flac. The command line is reduced to a level, a verify switch
 * and two paths, and whatever cannot be carried over is announced before the encode starts. flac
 * writes to a partial file that is renamed once it proves non-empty and the exit code is 0;
 * otherwise the tail of flac's messages explains the failure.
 */
#include "Standins.h"

#include "ChildRun.h"
#include "EncodeReport.h"
#include "PartialOutput.h"
#include "StandinArgs.h"

#include <QFileInfo>

namespace {

// flac's highest compression level; FLACCL goes to 11.
constexpr int FlacMaxLevel = 8;

} // namespace

int RunFlaccl(StandinConsole &console, const QStringList &args)
{
    static const QString usage = QStringLiteral("[-0 ... -11] [--verify] <in.wav> -o <out.flac>");
    ArgSpec spec;
    spec.flags = {QStringLiteral("--verify"), QStringLiteral("--lax")};
    // One or two digits match, so -0 to -99 all count as levels here; the clamp further down
    // brings the high ones into flac's range.
    spec.flagPattern = QRegularExpression(QStringLiteral("^-\\d{1,2}$"));
    spec.valueOptions = {QStringLiteral("-o")};
    spec.trailingOperands = 1;
    const ParsedArgs parsed = ParseArgs(args, spec);
    if (!parsed.error.isEmpty())
        return ReportUsage(console, parsed.error, usage);
    const QString input = parsed.operands.at(0);
    const QString output = parsed.value(QStringLiteral("-o"));
    if (output.isEmpty())
        return ReportUsage(console, QStringLiteral("the output file (-o) is missing"), usage);

    int level = 7; // FLACCL's default
    // Level flags share this list with named ones such as --verify, so each is matched again. With
    // several levels the last wins: -5 -8 gives 8.
    for (const QString &flag : parsed.flags) {
        if (spec.flagPattern.match(flag).hasMatch())
            level = flag.mid(1).toInt();
    }
    QStringList notHonoured;
    // -11 is noted as "-11: flac's highest level is 8" and then encoded at 8, so the announcement
    // shows both the request and the level used.
    if (level > FlacMaxLevel) {
        notHonoured << QStringLiteral("-%1: flac's highest level is %2").arg(level).arg(FlacMaxLevel);
        level = FlacMaxLevel;
    }
    const bool verify = parsed.flags.contains(QStringLiteral("--verify"));
    notHonoured += parsed.unknown;
    AnnounceStandIn(console, QStringLiteral("FLACCL"),
                    QStringLiteral("flac (level %1%2)").arg(level).arg(verify ? QStringLiteral(", verified")
                                                                               : QString()),
                    notHonoured);
    if (!QFileInfo(input).isFile()) {
        console.message(QStringLiteral("cannot read the input file ") + input);
        return ExitFailed;
    }
    // The partial name keeps the .flac ending, unlike the ffmpeg encodes, which name their
    // container with -f.
    PartialOutput partial(output, QStringLiteral(".flac"));
    QStringList flacArgs = {QLatin1Char('-') + QString::number(level)};
    if (verify)
        flacArgs << QStringLiteral("--verify");
    // "--" ends flac's switches, so an input named like a switch stays a file.
    flacArgs << QStringLiteral("--silent") << QStringLiteral("--force") << QStringLiteral("-o")
             << partial.path() << QStringLiteral("--") << input;
    LineTail messages;
    // Both streams go into one tail, as no progress is read from flac and either may hold the
    // reason for a failure.
    const int exitCode = RunChild(QStringLiteral("flac"), flacArgs,
                                  {[&](const QByteArray &d) { messages.add(d); },
                                   [&](const QByteArray &d) { messages.add(d); }});
    const QFileInfo written(partial.path());
    if (exitCode != 0 || !written.isFile() || written.size() == 0) {
        partial.discard();
        ReportInnerFailure(console, QStringLiteral("flac"), exitCode, messages.lines());
        return ExitFailed;
    }
    QString error;
    if (!partial.commit(&error)) {
        console.message(QStringLiteral("cannot write ") + output + QStringLiteral(": ") + error);
        return ExitFailed;
    }
    console.message(QStringLiteral("done: ") + output);
    return ExitOk;
}
