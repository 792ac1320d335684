/*
 * Translates the command lines of three encoders, for WMA, DTS and True Audio, into plans for
 * ffmpeg. Each function follows the same path: parse the arguments, refuse what cannot be
 * understood, map the settings to ffmpeg switches while noting what is changed or dropped, and
 * hand the plan to RunFfmpegPlan with the matching progress form. Problems found while mapping
 * return before ffmpeg is started. The two lossy encoders may also look at the input file to
 * settle the bit rate.
 */
#include "Standins.h"

#include "AacPlan.h"
#include "ArgValues.h"
#include "EncodeReport.h"
#include "FfmpegEncode.h"
#include "ProgressForms.h"
#include "WavFormat.h"

#include <cmath>

namespace {

// ffmpeg's DTS encoder takes no more than this.
constexpr int DcaMaxKbps = 3840;

// The lowest rate ffmpeg's DTS encoder accepts: a frame of 512 samples needs a
// fixed number of bits per full-band channel, a few more for the LFE channel.
int DcaMinKbps(const WavFormat &format)
{
    // An input whose format could not be read gives a minimum of 0, which leaves the requested
    // rate alone.
    if (format.channels <= 0 || format.sampleRate <= 0)
        return 0;
    // Six channels are taken as 5.1, that is five full-band channels and one LFE.
    const int lfe = format.channels == 6 ? 1 : 0;
    const int fullBand = format.channels - lfe;
    // Stereo at 44100 Hz: 132 + 1389 * 2 = 2910 bits a frame, times 44100 / 512 frames a second,
    // is about 250.6 kbit/s. Rounding up gives 251, because 250 would fall just short.
    const double frameBits = 132 + (493 + 28 * 32) * fullBand + 72 * lfe;
    return static_cast<int>(std::ceil(frameBits * format.sampleRate / 512 / 1000));
}

} // namespace

int RunWmaEncode(StandinConsole &console, const QStringList &args)
{
    static const QString usage =
        QStringLiteral("[--quality 10-100 | --bitrate kbps] [--codec std|pro|lsl|voice] <in.wav> <out.wma>");
    ArgSpec spec;
    spec.valueOptions = {QStringLiteral("--quality"), QStringLiteral("--bitrate"), QStringLiteral("--codec")};
    spec.trailingOperands = 2;
    const ParsedArgs parsed = ParseArgs(args, spec);
    if (!parsed.error.isEmpty())
        return ReportUsage(console, parsed.error, usage);
    FfmpegPlan plan;
    plan.product = QStringLiteral("WMAEncode");
    plan.input = parsed.operands.at(0);
    plan.output = parsed.operands.at(1);
    QString problem;
    // Both calls write to the same problem text, so one check covers both options. The default of
    // 75 never reaches the encode, as quality is used only when --quality was given.
    const double quality = NumberOf(parsed, {"--quality"}, 75, &problem);
    const double bitrate = NumberOf(parsed, {"--bitrate"}, 128, &problem);
    if (!problem.isEmpty())
        return ReportUsage(console, problem, usage);
    const QString codec = parsed.value(QStringLiteral("--codec")).toLower();
    if (codec == QLatin1String("lsl")) {
        // A lossy file in place of a lossless one would be a silent loss.
        console.message(QStringLiteral("WMA Lossless cannot be made here: ffmpeg has no WMA Lossless "
                                       "encoder. Install WMAEncode or choose another lossless codec; "
                                       "no output written."));
        return ExitFailed;
    }
    // These two still produce a playable lossy file, so they are noted and encoded as Standard; an
    // unknown name is a usage error instead.
    if (codec == QLatin1String("pro") || codec == QLatin1String("voice"))
        plan.notHonoured << QStringLiteral("--codec ") + codec +
                                QStringLiteral(": encoded as WMA Standard (wmav2)");
    else if (!codec.isEmpty() && codec != QLatin1String("std"))
        return ReportUsage(console, QStringLiteral("unknown codec ") + codec, usage);
    int kbps = 0;
    QString rateText;
    // --quality wins when both options are given, and --bitrate is then not used.
    if (parsed.has(QStringLiteral("--quality"))) {
        // Typical stereo rates of the quality-based VBR levels; wmav2 is CBR only.
        static const QVector<QPair<double, double>> qualityTable = {
            {10, 48}, {25, 64}, {50, 96}, {75, 128}, {90, 192}, {98, 256}, {100, 320}};
        // The table holds stereo rates, hence the adjustment for the input's channel count.
        kbps = ScaleStereoKbps(Interpolate(qualityTable, quality), InputChannels(plan.input));
        rateText = QStringLiteral("quality %1 approximated by %2 kbit/s")
                       .arg(parsed.value(QStringLiteral("--quality")))
                       .arg(kbps);
    } else {
        // The fraction is cut off: 128.7 becomes 128, and 0.9 becomes 0, which the check below
        // refuses.
        kbps = static_cast<int>(bitrate);
        rateText = QStringLiteral("%1 kbit/s").arg(kbps);
    }
    if (kbps <= 0)
        return ReportUsage(console, QStringLiteral("the bit rate must be above 0"), usage);
    // The container has to be named with -f, since the partial file ends in .part and ffmpeg could
    // not tell the format from its name.
    plan.outputOptions = {QStringLiteral("-c:a"), QStringLiteral("wmav2"), QStringLiteral("-b:a"),
                          QString::number(kbps) + QLatin1Char('k'), QStringLiteral("-f"), QStringLiteral("asf")};
    plan.encodedBy = QStringLiteral("ffmpeg's WMA Standard encoder (wmav2, %1)").arg(rateText);
    plan.notHonoured += parsed.unknown;
    // This form shows only a percentage, so the lambda drops the two times that RunFfmpegPlan
    // supplies.
    return RunFfmpegPlan(console, plan, [](int percent, double, double) { return ProgressForms::Wma(percent); });
}

int RunDcaEnc(StandinConsole &console, const QStringList &args)
{
    static const QString usage = QStringLiteral("-i <in.wav> -o <out.dts> -b <kbps>");
    ArgSpec spec;
    spec.valueOptions = {QStringLiteral("-i"), QStringLiteral("-o"), QStringLiteral("-b")};
    // Both files come from options here, so no operands are asked for, and the empty checks below
    // catch a missing path.
    const ParsedArgs parsed = ParseArgs(args, spec);
    if (!parsed.error.isEmpty())
        return ReportUsage(console, parsed.error, usage);
    FfmpegPlan plan;
    plan.product = QStringLiteral("dcaenc");
    plan.input = parsed.value(QStringLiteral("-i"));
    plan.output = parsed.value(QStringLiteral("-o"));
    if (plan.input.isEmpty() || plan.output.isEmpty())
        return ReportUsage(console, QStringLiteral("-i and -o are both needed"), usage);
    QString problem;
    int kbps = static_cast<int>(NumberOf(parsed, {"-b"}, 1411, &problem));
    if (!problem.isEmpty())
        return ReportUsage(console, problem, usage);
    // The rate is brought into the encoder's range rather than refused, with a note for each
    // change: -b 4000 becomes 3840.
    if (kbps > DcaMaxKbps) {
        plan.notHonoured << QStringLiteral("-b %1: ffmpeg's DTS encoder stops at %2 kbit/s")
                                .arg(kbps)
                                .arg(DcaMaxKbps);
        kbps = DcaMaxKbps;
    }
    // The lower limit depends on the input's channels and sample rate, so the header is read
    // before the plan is complete.
    const WavFormat format = ReadWavFormat(plan.input);
    const int minKbps = DcaMinKbps(format);
    // For stereo at 44100 Hz, -b 192 is raised to 251. This must come before the outputs below,
    // which put the final kbps into both the switches and the announcement.
    if (kbps < minKbps) {
        plan.notHonoured << QStringLiteral("-b %1: ffmpeg's DTS encoder needs at least %2 kbit/s "
                                           "for %3 channels at %4 Hz")
                                .arg(kbps)
                                .arg(minKbps)
                                .arg(format.channels)
                                .arg(format.sampleRate);
        kbps = minKbps;
    }
    // The encoder is marked experimental, hence -strict -2 (after -i).
    plan.outputOptions = {QStringLiteral("-strict"), QStringLiteral("-2"), QStringLiteral("-c:a"),
                          QStringLiteral("dca"), QStringLiteral("-b:a"), QString::number(kbps) + QLatin1Char('k'),
                          QStringLiteral("-f"), QStringLiteral("dts")};
    plan.encodedBy = QStringLiteral("ffmpeg's DTS encoder (dca, %1 kbit/s)").arg(kbps);
    plan.notHonoured += parsed.unknown;
    return RunFfmpegPlan(console, plan, [](int percent, double, double) { return ProgressForms::Dca(percent); });
}

int RunTtaEnc(StandinConsole &console, const QStringList &args)
{
    static const QString usage = QStringLiteral("-e <in.wav> -o <out.tta>");
    ArgSpec spec;
    // -e is accepted so that the usual command line parses; it changes nothing in the plan, since
    // encoding is all this function does.
    spec.flags = {QStringLiteral("-e")};
    spec.valueOptions = {QStringLiteral("-o")};
    spec.trailingOperands = 1;
    const ParsedArgs parsed = ParseArgs(args, spec);
    if (!parsed.error.isEmpty())
        return ReportUsage(console, parsed.error, usage);
    FfmpegPlan plan;
    plan.product = QStringLiteral("ttaenc");
    plan.input = parsed.operands.at(0);
    plan.output = parsed.value(QStringLiteral("-o"));
    if (plan.output.isEmpty())
        return ReportUsage(console, QStringLiteral("the output file (-o) is missing"), usage);
    // True Audio is lossless, so there is no bit rate to map.
    plan.outputOptions = {QStringLiteral("-c:a"), QStringLiteral("tta"), QStringLiteral("-f"), QStringLiteral("tta")};
    plan.encodedBy = QStringLiteral("ffmpeg's True Audio encoder (tta)");
    plan.notHonoured += parsed.unknown;
    // Tta already takes the percentage and both times, so it fits ProgressLine without a lambda.
    return RunFfmpegPlan(console, plan, &ProgressForms::Tta);
}
