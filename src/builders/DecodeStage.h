#pragma once

#include "builders/JobValues.h"
#include "common/UnitCommonTypes.h"
#include "intake/FileListEntry.h"

#include <QString>

class CustomOptions;
struct CodecSettings;

// The first item of the decoder option lists: keep what the source has.
inline QString OriginalItem()
{
    return QStringLiteral("Original");
}

// The decode stage: the decoder tool (ffmpeg) writes the chosen audio stream
// of a source as a WAV file, with the decoder options of the codec settings.

// The decoder options of the codec settings window, and what the chosen
// codec asks of the decoder.
// The three lists are held by their item texts.
struct DecodeOptions {
    QString bitDepth = OriginalItem();   // BitDepthList: "Original", "16", "24", "32"
    QString channels = OriginalItem();   // ChannelList: "Original", "Mono", "Stereo", "5.1"
    QString sampleRate = OriginalItem(); // SampleList: "Original", "48000", ...
    TEncoderType codec = etWAV;
    QString wavCustomOptions;        // the WAV codec's custom options
    bool profileNeedsStereo = false; // a stereo-only AAC profile is chosen
};

// The decoder options of the codec settings and the custom options for a
// chosen codec.
DecodeOptions DecodeOptionsFor(TEncoderType codec, const CodecSettings &settings,
                               const CustomOptions &customOptions);

// The PCM switch: "-acodec pcm_s16le", "pcm_s24le" or "pcm_s32le" for the
// bit depths "16", "24" and "32"; otherwise the source's own (GetSourcePcmCodec).
QString DecodePcmSwitch(const QString &bitDepth, const QString &source);

// The PCM switch that keeps a source's bit depth: libmediainfo's "BitDepth"
// of the first audio stream, 16, 24 or 32; a single blank for anything else
// (8 bits, nothing known, a missing file, no library).
QString GetSourcePcmCodec(const QString &path);

// The same two with the source's bit depth already known (SourceFacts: 16,
// 24 or 32, else 0).
QString SourcePcmSwitch(int sourceBitDepth);
QString DecodePcmSwitch(const QString &bitDepth, int sourceBitDepth);

// True when the codec takes stereo at most (LAME, the stereo-only AAC
// profiles): the decoder then mixes down only sources with more than two
// channels and ignores ChannelList.
bool DecoderForcesStereo(const DecodeOptions &options);

// The channel switch: with DecoderForcesStereo " -ac 2" for a source of more
// than two channels and nothing otherwise; else by ChannelList (" -ac 1",
// " -ac 2", " -ac 6" or nothing for "Original").
QString DecodeChannelSwitch(const DecodeOptions &options, int sourceChannels);

// " -af aresample=resampler=soxr -ar <rate>" unless the rate is "Original".
QString DecodeSampleRateSwitch(const DecodeOptions &options);

// A cut time: hh:mm:ss of the whole seconds, then the fraction of a second
// with up to three decimals and no trailing zeros (65500 gives 00:01:05.5,
// 65000 gives 00:01:05, 0 gives 00:00:00).
QString FormatCutTime(qint64 ms);

// " -ss <start> -t <length>".
QString CutSwitches(qint64 startMs, qint64 lengthMs);

// Whether a cut applies: a cue track always; a plain file when its trimmed
// length differs from its untrimmed one, for decoding only while "Don't use
// trimming" is off.
bool DecodeCuts(const FileListEntry &entry, bool dontUseTrimming);
bool CopyCuts(const FileListEntry &entry);

// The value of "-map": "0:" + the stream id; quoted when the id is not a plain
// number, so that no id text can add switches of its own.
QString StreamMapValue(const QString &trackId);

// What one decode needs, every fact resolved.
struct DecodeRequest {
    QString source;
    QString pcmSwitch = QStringLiteral(" "); // DecodePcmSwitch
    bool audioOnly = true;                   // no stream map for an audio-only source
    QString trackId = QStringLiteral("0");
    int sourceChannels = 2; // asked only when DecoderForcesStereo
    bool cut = false;
    // The cut seeks the source (-ss before -i, -t on the output) so that the
    // decoder starts at the cut instead of decoding and dropping all before it.
    bool seekSource = false;
    qint64 startMs = 0;
    qint64 lengthMs = 0;
    QString output;
    // Merge mode makes every piece one format: when set, these replace the
    // channel and sample-rate switches of the decoder options.
    int forceChannels = 0;
    int forceSampleRate = 0;
};

// ` -y -i "<source>" -threads 1 -vn -map_metadata -1 <pcm> -f wav <map>` (no
// source tags in the temporary WAV) followed by the WAV
// codec's custom options, the channel, sample-rate and cut switches, and the
// output in quotes. With seekSource the start stands before "-i"
// (` -y -ss <start> -i "<source>" ...`) and only " -t <length>" after.
QString DecodeArguments(const DecodeOptions &options, const DecodeRequest &request);

// The stage: label "Decoding", kind etFFMpeg, the entry's duration.
EncoderStage DecodeStage(const DecodeOptions &options, const DecodeRequest &request,
                         const JobValues &job, const QString &decoderTool);

// flac decoding a FLAC source to a WAV unchanged: ` -d "<source>" -o "<output>"`.
QString FlacDecodeArguments(const QString &source, const QString &output);

// The stage: label "Decoding", kind etFLAC (its progress is flac's percentage),
// duration "1".
EncoderStage FlacDecodeStage(const QString &source, const QString &output, const JobValues &job,
                             const QString &flacTool);
