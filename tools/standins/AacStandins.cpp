/*
 * Accepts the command lines of four AAC encoders and carries them out with ffmpeg's AAC encoder.
 * Each Run function describes its switches in an ArgSpec, parses them, and fills an AacRequest
 * with the files, a bit rate in kbit/s and a text saying how that rate came about. Settings that
 * ffmpeg cannot follow are collected in notHonoured, while malformed ones end in ReportUsage
 * before anything is encoded. All four finish in runAac, which builds the plan and runs it with
 * the progress format of the tool in question.
 */
#include "Standins.h"

#include "AacPlan.h"
#include "ArgValues.h"
#include "EncodeReport.h"
#include "ProgressForms.h"

#include <cmath>

namespace {

QString kbpsText(int kbps)
{
    return QString::number(kbps) + QStringLiteral(" kbit/s");
}

QString approximated(const QString &setting, int kbps)
{
    return setting + QStringLiteral(" approximated by ") + kbpsText(kbps);
}

// The shared last step. It adds the arguments the parser did not recognise to the request's own
// notes, so the request is changed, and returns the result of the ffmpeg run as the exit code.
int runAac(StandinConsole &console, AacRequest &request, const ParsedArgs &parsed,
           const ProgressLine &progressLine)
{
    request.notHonoured += parsed.unknown;
    return RunFfmpegPlan(console, BuildAacPlan(request), progressLine);
}

// fdkaac's VBR modes by the per-channel rates its settings page names.
const int FdkVbrKbpsPerChannel[] = {32, 40, 56, 64, 96};

} // namespace

// Rates come from -b in mode 0 and from the per-channel table in modes 1 to 5. The output is a
// switch here, so the input is the only trailing operand.
int RunFdkAac(StandinConsole &console, const QStringList &args)
{
    static const QString usage = QStringLiteral("[-m mode] [-b kbps] [-p profile] [-G gapless] "
                                                "[--moov-before-mdat] [--ignorelength] <in.wav> -o <out>");
    ArgSpec spec;
    spec.flags = {QStringLiteral("--moov-before-mdat"), QStringLiteral("--ignorelength"), QStringLiteral("-I")};
    spec.valueOptions = {QStringLiteral("-m"), QStringLiteral("--bitrate-mode"), QStringLiteral("-b"),
                         QStringLiteral("--bitrate"), QStringLiteral("-p"), QStringLiteral("--profile"),
                         QStringLiteral("-G"), QStringLiteral("--gapless-mode"), QStringLiteral("-o"),
                         QStringLiteral("--output")};
    spec.trailingOperands = 1;
    const ParsedArgs parsed = ParseArgs(args, spec);
    if (!parsed.error.isEmpty())
        return ReportUsage(console, parsed.error, usage);
    AacRequest r;
    r.product = QStringLiteral("FDK AAC");
    // at(0) needs an operand to be there, so the parse error must be dealt with first.
    r.input = parsed.operands.at(0);
    r.output = ValueOf(parsed, {"-o", "--output"});
    if (r.output.isEmpty())
        return ReportUsage(console, QStringLiteral("the output file (-o) is missing"), usage);
    // Shared by the four calls below: NumberOf fills it only while it is empty, so the first bad
    // switch is the one reported, and a single check afterwards is enough.
    QString problem;
    // The cast drops any fraction, so "-m 2.7" means mode 2.
    const int mode = static_cast<int>(NumberOf(parsed, {"-m", "--bitrate-mode"}, 0, &problem));
    const double bitrate = NumberOf(parsed, {"-b", "--bitrate"}, 128, &problem);
    const int profile = static_cast<int>(NumberOf(parsed, {"-p", "--profile"}, 2, &problem));
    const int gapless = static_cast<int>(NumberOf(parsed, {"-G", "--gapless-mode"}, 0, &problem));
    if (problem.isEmpty() && mode > 5)
        problem = QStringLiteral("-m takes 0 (CBR) or 1 to 5 (VBR)");
    if (!problem.isEmpty())
        return ReportUsage(console, problem, usage);

    // Both "-b 128" and "-b 128000" end up as 128 kbit/s.
    if (mode == 0) {
        // fdkaac reads values below 10000 as kbit/s and larger ones as bit/s.
        r.kbps = bitrate < 10000 ? static_cast<int>(bitrate) : static_cast<int>(bitrate / 1000);
        r.rateText = QStringLiteral("CBR ") + kbpsText(r.kbps);
    } else {
        // Modes 1 to 5 pick entries 0 to 4: mode 4 on a stereo file gives 64 * 2 = 128 kbit/s. The
        // table is already per channel, so ScaleStereoKbps is not used here.
        r.kbps = FdkVbrKbpsPerChannel[mode - 1] * InputChannels(r.input);
        r.rateText = approximated(QStringLiteral("VBR mode ") + QString::number(mode), r.kbps);
    }
    // A known profile that ffmpeg cannot write still encodes, as AAC LC, with a note; only a
    // number outside these cases is refused.
    switch (profile) {
    case 2:
        break;
    case 129:
        r.notHonoured << QStringLiteral("-p 129 (MPEG-2 AAC LC): written as MPEG-4 AAC LC");
        break;
    case 5: case 29: case 132: case 156: case 23: case 39:
        r.notHonoured << QStringLiteral("-p %1: ffmpeg's AAC encoder writes AAC LC only "
                                        "(no HE-AAC, HE-AAC v2, LD or ELD)").arg(profile);
        break;
    default:
        return ReportUsage(console, QStringLiteral("unknown profile -p %1").arg(profile), usage);
    }
    // The default is 0, so this note also appears when -G is not given at all; only -G 1 goes
    // without it.
    if (gapless != 1)
        r.notHonoured << QStringLiteral("-G %1: no iTunSMPB atom; ffmpeg writes the ISO edit list only")
                             .arg(gapless);
    r.fastStart = parsed.has(QStringLiteral("--moov-before-mdat"));
    r.ignoreLength = HasAny(parsed, {"--ignorelength", "-I"});
    return runAac(console, r, parsed, &ProgressForms::Fdk);
}

// Takes input and output as the last two arguments, in that order. Without --vbr the encode is
// CBR, at 128 kbit/s unless --cbr says otherwise.
int RunFhgAac(StandinConsole &console, const QStringList &args)
{
    static const QString usage =
        QStringLiteral("[--cbr kbps [--profile auto|lc|he|hev2] | --vbr 1-6] <in.wav> <out>");
    ArgSpec spec;
    spec.valueOptions = {QStringLiteral("--cbr"), QStringLiteral("--vbr"), QStringLiteral("--profile")};
    spec.trailingOperands = 2;
    const ParsedArgs parsed = ParseArgs(args, spec);
    if (!parsed.error.isEmpty())
        return ReportUsage(console, parsed.error, usage);
    AacRequest r;
    r.product = QStringLiteral("Fraunhofer AAC");
    r.input = parsed.operands.at(0);
    r.output = parsed.operands.at(1);
    QString problem;
    // Both numbers are read whichever mode is used, so a malformed --cbr is refused even beside a
    // valid --vbr.
    const double cbr = NumberOf(parsed, {"--cbr"}, 128, &problem);
    const double vbr = NumberOf(parsed, {"--vbr"}, 0, &problem);
    if (!problem.isEmpty())
        return ReportUsage(console, problem, usage);
    // Presence of the switch decides, not its value, and --vbr wins when both are given.
    if (parsed.has(QStringLiteral("--vbr"))) {
        // The range is checked here because Interpolate would quietly hold an outside value at the
        // table's end. Fractions are allowed.
        if (vbr < 1 || vbr > 6)
            return ReportUsage(console, QStringLiteral("--vbr takes 1 to 6"), usage);
        // Typical stereo rates of the six VBR qualities.
        static const QVector<QPair<double, double>> vbrTable = {
            {1, 48}, {2, 64}, {3, 96}, {4, 128}, {5, 192}, {6, 256}};
        // Quality 2.5 lies halfway between 64 and 96, so a stereo file gets 80 kbit/s and a mono
        // one 40.
        r.kbps = ScaleStereoKbps(Interpolate(vbrTable, vbr), InputChannels(r.input));
        r.rateText = approximated(QStringLiteral("VBR quality ") + parsed.value(QStringLiteral("--vbr")),
                                  r.kbps);
    } else {
        r.kbps = static_cast<int>(cbr);
        r.rateText = QStringLiteral("CBR ") + kbpsText(r.kbps);
    }
    // Lower-cased so that "HE" and "he" count as the same; an absent switch, "auto" and "lc" all
    // pass without a note.
    const QString profile = parsed.value(QStringLiteral("--profile")).toLower();
    if (profile == QLatin1String("he") || profile == QLatin1String("hev2"))
        r.notHonoured << QStringLiteral("--profile ") + profile +
                             QStringLiteral(": ffmpeg's AAC encoder writes AAC LC only");
    else if (!profile.isEmpty() && profile != QLatin1String("auto") && profile != QLatin1String("lc"))
        return ReportUsage(console, QStringLiteral("unknown profile ") + profile, usage);
    // The lambda adapts the three progress arguments to a format that needs the percentage alone.
    return runAac(console, r, parsed, [](int percent, double, double) { return ProgressForms::Fhg(percent); });
}

// Both files are given by switches, so there are no trailing operands and each file has to be
// checked for presence here.
int RunNeroAac(StandinConsole &console, const QStringList &args)
{
    static const QString usage =
        QStringLiteral("[-q 0.0-1.0 | -br bps | -cbr bps] [-lc|-he|-hev2] -if <in.wav> -of <out>");
    ArgSpec spec;
    spec.flags = {QStringLiteral("-lc"), QStringLiteral("-he"), QStringLiteral("-hev2"),
                  QStringLiteral("-ignorelength")};
    spec.valueOptions = {QStringLiteral("-q"), QStringLiteral("-br"), QStringLiteral("-cbr"),
                         QStringLiteral("-if"), QStringLiteral("-of")};
    const ParsedArgs parsed = ParseArgs(args, spec);
    if (!parsed.error.isEmpty())
        return ReportUsage(console, parsed.error, usage);
    AacRequest r;
    r.product = QStringLiteral("Nero AAC");
    r.input = parsed.value(QStringLiteral("-if"));
    r.output = parsed.value(QStringLiteral("-of"));
    if (r.input.isEmpty() || r.output.isEmpty())
        return ReportUsage(console, QStringLiteral("-if and -of are both needed"), usage);
    QString problem;
    const double quality = NumberOf(parsed, {"-q"}, 0.5, &problem);
    // -br and -cbr are in bit/s, unlike the kbit/s of the other tools' usual settings; the
    // division by 1000 below brings them to the request's unit.
    const double abr = NumberOf(parsed, {"-br"}, 128000, &problem);
    const double cbr = NumberOf(parsed, {"-cbr"}, 128000, &problem);
    if (!problem.isEmpty())
        return ReportUsage(console, problem, usage);
    // When several rate switches are given, -cbr beats -br and -br beats -q. With none of them,
    // the default quality of 0.5 gives 170 kbit/s for stereo.
    if (parsed.has(QStringLiteral("-cbr"))) {
        r.kbps = static_cast<int>(cbr / 1000);
        r.rateText = QStringLiteral("CBR ") + kbpsText(r.kbps);
    } else if (parsed.has(QStringLiteral("-br"))) {
        r.kbps = static_cast<int>(abr / 1000);
        r.rateText = QStringLiteral("ABR ") + kbpsText(r.kbps);
    } else {
        if (quality > 1)
            return ReportUsage(console, QStringLiteral("-q takes 0.0 to 1.0"), usage);
        // Typical stereo rates of the quality scale.
        static const QVector<QPair<double, double>> qualityTable = {
            {0.05, 16}, {0.15, 32}, {0.25, 64}, {0.35, 100}, {0.45, 140},
            {0.5, 170}, {0.65, 230}, {0.8, 300}, {1.0, 400}};
        // Quality 0.4 lies between (0.35, 100) and (0.45, 140), which makes 120 kbit/s for stereo
        // and 60 for mono. Anything below 0.05 is held at the first entry's 16.
        r.kbps = ScaleStereoKbps(Interpolate(qualityTable, quality), InputChannels(r.input));
        r.rateText = approximated(QStringLiteral("quality ") + parsed.value(QStringLiteral("-q")), r.kbps);
    }
    // Whole-number conversion turns a rate under 1000 bit/s into 0, for example "-br 900". The
    // quality branch cannot get here with 0, since ScaleStereoKbps returns at least 8.
    if (r.kbps <= 0)
        return ReportUsage(console, QStringLiteral("the bit rate must be above 0"), usage);
    for (const QString &he : {QStringLiteral("-he"), QStringLiteral("-hev2")}) {
        if (parsed.flags.contains(he))
            r.notHonoured << he + QStringLiteral(": ffmpeg's AAC encoder writes AAC LC only");
    }
    r.ignoreLength = parsed.has(QStringLiteral("-ignorelength"));
    return runAac(console, r, parsed,
                  [](int, double done, double) { return ProgressForms::Nero(done); });
}

// Each setting has a long and a short spelling, and both must be listed in the spec as well as in
// the lookups below.
int RunQaac(StandinConsole &console, const QStringList &args)
{
    static const QString usage = QStringLiteral(
        "[--abr|--cvbr|--cbr kbps | --tvbr 0-127] [--he] [--no-delay] [--ignorelength] [--rate keep|Hz] "
        "<in.wav> -o <out>");
    ArgSpec spec;
    spec.flags = {QStringLiteral("--he"), QStringLiteral("--no-delay"), QStringLiteral("--ignorelength"),
                  QStringLiteral("-i")};
    spec.valueOptions = {QStringLiteral("--abr"), QStringLiteral("-a"), QStringLiteral("--tvbr"),
                         QStringLiteral("-V"), QStringLiteral("--cvbr"), QStringLiteral("-v"),
                         QStringLiteral("--cbr"), QStringLiteral("-c"), QStringLiteral("--rate"),
                         QStringLiteral("-r"), QStringLiteral("-o")};
    spec.trailingOperands = 1;
    const ParsedArgs parsed = ParseArgs(args, spec);
    if (!parsed.error.isEmpty())
        return ReportUsage(console, parsed.error, usage);
    AacRequest r;
    r.product = QStringLiteral("QAAC");
    r.input = parsed.operands.at(0);
    r.output = parsed.value(QStringLiteral("-o"));
    if (r.output.isEmpty())
        return ReportUsage(console, QStringLiteral("the output file (-o) is missing"), usage);
    QString problem;
    // The fallbacks 91 and 128 only matter when the switch is absent; the branches below test for
    // the switch itself.
    const double tvbr = NumberOf(parsed, {"--tvbr", "-V"}, 91, &problem);
    const double abr = NumberOf(parsed, {"--abr", "-a"}, 128, &problem);
    const double cvbr = NumberOf(parsed, {"--cvbr", "-v"}, 128, &problem);
    const double cbr = NumberOf(parsed, {"--cbr", "-c"}, 128, &problem);
    if (!problem.isEmpty())
        return ReportUsage(console, problem, usage);
    // The order sets the precedence: TVBR, then CVBR, then CBR. ABR comes last and doubles as the
    // default, so a command without a rate switch encodes at 128 kbit/s.
    if (HasAny(parsed, {"--tvbr", "-V"})) {
        if (tvbr > 127)
            return ReportUsage(console, QStringLiteral("--tvbr takes 0 to 127"), usage);
        // Typical stereo rates along the true-VBR quality scale.
        static const QVector<QPair<double, double>> tvbrTable = {
            {0, 40}, {18, 50}, {36, 80}, {54, 110}, {64, 130}, {73, 150},
            {91, 190}, {100, 215}, {109, 245}, {118, 280}, {127, 320}};
        // Quality 82 lies halfway between (73, 150) and (91, 190), so stereo gets 170 kbit/s.
        r.kbps = ScaleStereoKbps(Interpolate(tvbrTable, tvbr), InputChannels(r.input));
        r.rateText = approximated(QStringLiteral("TVBR quality ") + QString::number(tvbr), r.kbps);
    } else if (HasAny(parsed, {"--cvbr", "-v"})) {
        // The number is used as the total rate, with no scaling by channels, as in the CBR and ABR
        // branches.
        r.kbps = static_cast<int>(cvbr);
        r.rateText = approximated(QStringLiteral("CVBR ") + kbpsText(r.kbps), r.kbps);
    } else if (HasAny(parsed, {"--cbr", "-c"})) {
        r.kbps = static_cast<int>(cbr);
        r.rateText = QStringLiteral("CBR ") + kbpsText(r.kbps);
    } else {
        r.kbps = static_cast<int>(abr);
        r.rateText = QStringLiteral("ABR ") + kbpsText(r.kbps);
    }
    // Catches "--abr 0" and fractions such as 0.5, which the cast turns into 0.
    if (r.kbps <= 0)
        return ReportUsage(console, QStringLiteral("the bit rate must be above 0"), usage);
    if (parsed.flags.contains(QStringLiteral("--he")))
        r.notHonoured << QStringLiteral("--he: ffmpeg's AAC encoder writes AAC LC only");
    if (parsed.flags.contains(QStringLiteral("--no-delay")))
        r.notHonoured << QStringLiteral("--no-delay: ffmpeg keeps its encoder delay");
    const QString rate = ValueOf(parsed, {"--rate", "-r"});
    bool numericRate = false;
    const double hz = ParseNumber(rate, &numericRate);
    // Only a positive number sets the rate. "keep", "auto" and an absent switch leave sampleRate
    // at 0, so BuildAacPlan adds no -ar, while "--rate 0" falls through to the usage error.
    if (numericRate && hz > 0)
        r.sampleRate = static_cast<int>(hz);
    else if (!rate.isEmpty() && rate != QLatin1String("keep") && rate != QLatin1String("auto"))
        return ReportUsage(console, QStringLiteral("--rate takes keep, auto or a rate in Hz"), usage);
    r.ignoreLength = HasAny(parsed, {"--ignorelength", "-i"});
    return runAac(console, r, parsed, &ProgressForms::Qaac);
}
