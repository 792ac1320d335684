#include "builders/DecodeStage.h"

#include "builders/CodecList.h"
#include "builders/CodecSettings.h"
#include "builders/CustomOptions.h"
#include "common/CommandLine.h"
#include "common/TextHelpers.h"
#include "intake/FileListEntry.h"
#include "intake/MediaInfoLibrary.h"

#include <QFileInfo>

namespace {

QString pcmSwitchForDepth(const QString &depth)
{
    if (depth == QLatin1String("16"))
        return QStringLiteral("-acodec pcm_s16le");
    if (depth == QLatin1String("24"))
        return QStringLiteral("-acodec pcm_s24le");
    if (depth == QLatin1String("32"))
        return QStringLiteral("-acodec pcm_s32le");
    return QString();
}

} // namespace

DecodeOptions DecodeOptionsFor(TEncoderType codec, const CodecSettings &settings,
                               const CustomOptions &customOptions)
{
    DecodeOptions options;
    options.bitDepth = CodecLists::ItemText(CodecLists::BitDepths(), settings.bitDepth);
    options.channels = CodecLists::ItemText(CodecLists::Channels(), settings.channels);
    options.sampleRate = CodecLists::ItemText(CodecLists::SampleRates(), settings.sampleRate);
    options.codec = codec;
    options.wavCustomOptions = customOptions.text(CodecIndexForKind(etWAV));
    options.profileNeedsStereo = settings.profileNeedsStereo(codec);
    return options;
}

QString GetSourcePcmCodec(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral(" ");
    MediaInfoFile file(path);
    const QString pcm =
        pcmSwitchForDepth(file.get(MediaStream::Audio, 0, QStringLiteral("BitDepth")).trimmed());
    return pcm.isEmpty() ? QStringLiteral(" ") : pcm;
}

QString DecodePcmSwitch(const QString &bitDepth, const QString &source)
{
    const QString pcm = pcmSwitchForDepth(bitDepth);
    return pcm.isEmpty() ? GetSourcePcmCodec(source) : pcm;
}

QString SourcePcmSwitch(int sourceBitDepth)
{
    const QString pcm = pcmSwitchForDepth(QString::number(sourceBitDepth));
    return pcm.isEmpty() ? QStringLiteral(" ") : pcm;
}

QString DecodePcmSwitch(const QString &bitDepth, int sourceBitDepth)
{
    const QString pcm = pcmSwitchForDepth(bitDepth);
    return pcm.isEmpty() ? SourcePcmSwitch(sourceBitDepth) : pcm;
}

bool DecoderForcesStereo(const DecodeOptions &options)
{
    return options.codec == etLAME || options.profileNeedsStereo;
}

QString DecodeChannelSwitch(const DecodeOptions &options, int sourceChannels)
{
    if (DecoderForcesStereo(options))
        return sourceChannels > 2 ? QStringLiteral(" -ac 2") : QString();
    if (options.channels == QLatin1String("Mono"))
        return QStringLiteral(" -ac 1");
    if (options.channels == QLatin1String("Stereo"))
        return QStringLiteral(" -ac 2");
    if (options.channels == QLatin1String("5.1"))
        return QStringLiteral(" -ac 6");
    return QString();
}

QString DecodeSampleRateSwitch(const DecodeOptions &options)
{
    if (options.sampleRate.isEmpty() || options.sampleRate == OriginalItem())
        return QString();
    return QStringLiteral(" -af aresample=resampler=soxr -ar ") + options.sampleRate;
}

QString FormatCutTime(qint64 ms)
{
    if (ms < 0)
        ms = 0;
    QString text = FormatHms(ms / 1000);
    const qint64 fraction = ms % 1000;
    if (fraction != 0) {
        QString digits = QStringLiteral("%1").arg(fraction, 3, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return text;
}

QString CutSwitches(qint64 startMs, qint64 lengthMs)
{
    return QStringLiteral(" -ss ") + FormatCutTime(startMs) + QStringLiteral(" -t ") +
           FormatCutTime(lengthMs);
}

bool CopyCuts(const FileListEntry &entry)
{
    return entry.isCueTrack() || entry.EndMs - entry.StartMs != entry.OriginalLengthMs;
}

bool DecodeCuts(const FileListEntry &entry, bool dontUseTrimming)
{
    if (entry.isCueTrack())
        return true;
    return !dontUseTrimming && CopyCuts(entry);
}

QString StreamMapValue(const QString &trackId)
{
    const QString value = QStringLiteral("0:") + trackId;
    return IsDigits(trackId) ? value : QuoteArg(value);
}

QString DecodeArguments(const DecodeOptions &options, const DecodeRequest &request)
{
    const QString map = request.audioOnly ? QStringLiteral(" ")
                                          : QStringLiteral("-map ") +
                                                StreamMapValue(request.trackId) + QLatin1Char(' ');
    // The temporary WAV carries none of the source's tags: ffmpeg would write
    // them into its INFO chunk and the ffmpeg-based encoders would carry them
    // on into outputs that must have only the tags the tag stage gives them
    // (none with "Copy tags from source" off).
    const bool seek = request.cut && request.seekSource;
    const QString start =
        seek ? QStringLiteral(" -ss ") + FormatCutTime(request.startMs) : QString();
    QString arguments = QStringLiteral(" -y") + start + QStringLiteral(" -i ") +
                        QuoteArg(request.source) +
                        QStringLiteral(" -threads 1 -vn -map_metadata -1 ") + request.pcmSwitch +
                        QStringLiteral(" -f wav ") + map;
    if (options.codec == etWAV)
        arguments += QLatin1Char(' ') + options.wavCustomOptions;
    arguments += request.forceChannels > 0
                     ? QStringLiteral(" -ac ") + QString::number(request.forceChannels)
                     : DecodeChannelSwitch(options, request.sourceChannels);
    arguments += request.forceSampleRate > 0
                     ? QStringLiteral(" -af aresample=resampler=soxr -ar ") +
                           QString::number(request.forceSampleRate)
                     : DecodeSampleRateSwitch(options);
    if (seek)
        arguments += QStringLiteral(" -t ") + FormatCutTime(request.lengthMs);
    else if (request.cut)
        arguments += CutSwitches(request.startMs, request.lengthMs);
    arguments += QLatin1Char(' ') + QuoteArg(request.output);
    return arguments;
}

EncoderStage DecodeStage(const DecodeOptions &options, const DecodeRequest &request,
                         const JobValues &job, const QString &decoderTool)
{
    return MakeJobStage(job, decoderTool, DecodeArguments(options, request), etFFMpeg,
                        QStringLiteral("Decoding"), job.seconds);
}

QString FlacDecodeArguments(const QString &source, const QString &output)
{
    // Without the switch flac gives the WAV the source's time stamp and
    // permission bits, and an encoder that keeps them (flac) hands them on.
    return QStringLiteral(" -d --no-preserve-modtime ") + QuoteArg(source) +
           QStringLiteral(" -o ") + QuoteArg(output);
}

EncoderStage FlacDecodeStage(const QString &source, const QString &output, const JobValues &job,
                             const QString &flacTool)
{
    return MakeJobStage(job, flacTool, FlacDecodeArguments(source, output), etFLAC,
                        QStringLiteral("Decoding"), StageWithoutDuration);
}
