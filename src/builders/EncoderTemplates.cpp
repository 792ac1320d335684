/*
 * Turns codec settings into encoder command lines and wraps them as stages that a job can run. On
 * the main path EncodeStage gets its arguments from EncoderArguments, which picks a template by
 * codec, and its program from EncoderToolRole. The templates share small helpers for quoting and
 * for list choices. lossyWAV has a stage of its own ahead of the encoder, and FLACCL can get a tag
 * pass by flac after it. Arguments, tool, duration and gain tool are chosen by separate switches
 * over the same kind, so a new codec has to be considered in each of them.
 */
#include "builders/EncoderTemplates.h"

#include "builders/CodecSettings.h"
#include "builders/OutputNaming.h"
#include "common/CommandLine.h"

#include <QFileInfo>

namespace L = CodecLists;

namespace {

// A path, always quoted.
QString q(const QString &path)
{
    return QuoteArg(path);
}

// A setting's text as the templates show it. A text that would split into
// several arguments (a blank or a quote in an edit) stays one quoted argument.
QString v(const QString &text)
{
    // A plain text such as "128" passes unchanged, while "128 -x" becomes one quoted argument and
    // cannot add a switch of its own.
    for (const QChar c : text) {
        if (c.isSpace() || c == QLatin1Char('"'))
            return QuoteArg(text);
    }
    return text;
}

// A real typed with the locale's decimal comma, as the tools read it.
QString dotted(const QString &text)
{
    QString out = text;
    // The comma is replaced before quoting, so "2,5" reaches the tool as 2.5.
    out.replace(QLatin1Char(','), QLatin1Char('.'));
    return v(out);
}

QString pick(const QStringList &choices, int index)
{
    return L::ItemText(choices, index);
}

// The position of a text is the index stored in the settings, so the texts must stay in the order
// of the matching list. An empty text stands for a choice that needs no switch.
QString switches(std::initializer_list<const char *> texts, int index)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromLatin1(text));
    return pick(list, index);
}

// Used by the FLAC, TAK and WavPack templates, each of which passes its own spelling of a
// 512-sample block, so that the encoder's blocks line up with those lossyWAV worked on.
QString lossyOption(const CodecSettings &s, const char *option)
{
    return LossyWavEncoderOptions(s) ? QString::fromLatin1(option) : QString();
}

QString fdkAac(const CodecSettings &s, const EncodeValues &e)
{
    // Mode 0 is constant bitrate and needs "-b"; in the other case the mode number itself carries
    // the VBR quality.
    const QString mode = s.fdkMethod == L::FdkCbr ? QStringLiteral(" -m 0 -b ") + v(s.fdkBitrate)
                                                  : QStringLiteral(" -m ") + s.fdkVbrText();
    // The list index is translated to fdkaac's own profile number: index 2 gives "-p 29".
    const QString profile = switches({"2", "5", "29", "23", "39", "129", "132", "156"}, s.fdkProfile);
    // "--ignorelength" makes fdkaac read to the end of the data whatever size the WAV header
    // gives; for a merged WAV the header's size is used.
    const QString container = e.mergeMode ? QStringLiteral(" --moov-before-mdat ")
                                          : QStringLiteral(" --moov-before-mdat --ignorelength ");
    return e.tags + mode + QStringLiteral(" -p ") + profile + QStringLiteral(" -G ") +
           QString::number(s.fdkGapless) + container + QLatin1Char(' ') + e.custom +
           QLatin1Char(' ') + q(e.input) + QStringLiteral(" -o ") + q(e.output);
}

QString ffmpegAac(const CodecSettings &s, const EncodeValues &e)
{
    // The setting is in thousands and ffmpeg takes bits per second, so "128" becomes "128000". The
    // zeros are added before quoting, so that they stay inside the quotes if there are any.
    return e.tags + QStringLiteral(" -y -i ") + q(e.input) + QStringLiteral("  -b:a ") +
           v(s.ffmpegAacBitrate + QStringLiteral("000")) + QLatin1Char(' ') + e.custom +
           QLatin1Char(' ') + q(e.output);
}

QString fhgAac(const CodecSettings &s, const EncodeValues &e)
{
    QString mode;
    // Only the constant bitrate mode takes a profile; with VBR the profile setting has no effect.
    if (s.fhgMethod == L::FhgCbr)
        mode = QStringLiteral(" --cbr ") + v(s.fhgBitrate) +
               switches({" --profile auto", " --profile lc", " --profile he", " --profile hev2"},
                        s.fhgProfile);
    else
        mode = QStringLiteral(" --vbr ") + v(s.fhgQuality);
    return e.tags + mode + QLatin1Char(' ') + e.custom + QLatin1Char(' ') + q(e.input) +
           QLatin1Char(' ') + q(e.output);
}

QString neroAac(const CodecSettings &s, const EncodeValues &e)
{
    QString mode;
    switch (s.neroMethod) {
    case L::NeroQuality:
        // The setting counts in hundredths: 45 gives "-q 0.45". QString::number writes a point in
        // any locale, which a locale-aware conversion would not.
        mode = QStringLiteral(" -q ") + QString::number(s.neroQuality / 100.0);
        break;
    case L::NeroBitrate:
        mode = QStringLiteral(" -br ") + v(s.neroBitrate + QStringLiteral("000"));
        break;
    default:
        mode = QStringLiteral(" -cbr ") + v(s.neroBitrate + QStringLiteral("000"));
        break;
    }
    // Index 0 adds no switch and leaves the profile to the encoder.
    const QString profile = switches({"", " -lc", " -he", " -hev2"}, s.neroProfile);
    return e.tags + mode + profile + QLatin1Char(' ') + e.custom + QStringLiteral(" -if ") +
           q(e.input) + QStringLiteral(" -of ") + q(e.output);
}

QString qaac(const CodecSettings &s, const EncodeValues &e)
{
    QString mode;
    // True VBR is the one mode that takes the quality setting; the other three share the bitrate.
    switch (s.qaacMethod) {
    case L::QaacAbr: mode = QStringLiteral(" --abr ") + v(s.qaacBitrate); break;
    case L::QaacTvbr: mode = QStringLiteral(" --tvbr ") + v(s.qaacQuality); break;
    case L::QaacCvbr: mode = QStringLiteral(" --cvbr ") + v(s.qaacBitrate); break;
    default: mode = QStringLiteral(" --cbr ") + v(s.qaacBitrate); break;
    }
    const QString he = s.qaacHe ? QStringLiteral(" --he") : QString();
    const QString delay = s.qaacNoDelay ? QStringLiteral(" --no-delay") : QString();
    // "--rate keep" stops qaac from changing the sample rate, which was already settled when the
    // WAV was made.
    return mode + he + delay + QLatin1Char(' ') + e.custom + e.tags +
           QStringLiteral(" --ignorelength --rate keep ") + q(e.input) + QStringLiteral(" -o ") +
           q(e.output);
}

QString ffmpegAc3(const CodecSettings &s, const EncodeValues &e)
{
    // Quality is passed as it is, while the bitrate is in thousands: "448" becomes "448000".
    const QString mode = s.ac3Method == L::Ac3Quality
                             ? QStringLiteral(" -q:a ") + v(s.ac3Quality)
                             : QStringLiteral(" -b:a ") + v(s.ac3Bitrate + QStringLiteral("000"));
    const QString dialnorm =
        s.ac3Dialog ? QStringLiteral(" -dialnorm ") + v(s.ac3DialogValue) : QString();
    // The template does not use e.tags, and CodecUsesTagTool also answers false for AC3.
    return QStringLiteral(" -y -i ") + q(e.input) + QLatin1Char(' ') + mode + dialnorm +
           QLatin1Char(' ') + e.custom + QStringLiteral(" -acodec ac3 ") + q(e.output);
}

QString lame(const CodecSettings &s, const EncodeValues &e)
{
    QString mode;
    switch (s.lameMethod) {
    case L::LameCbr: mode = QStringLiteral(" --cbr -b ") + v(s.lameBitrate); break;
    case L::LameAbr: mode = QStringLiteral(" --abr ") + v(s.lameBitrate); break;
    // VBR quality may have decimals in lame, hence the comma handling that the whole-number
    // bitrates do without.
    default: mode = QStringLiteral(" -V ") + dotted(s.lameVbr); break;
    }
    const QString tagMode = switches({"", " --id3v1-only ", " --id3v2-only "}, s.lameTagMode);
    // With index 0 no "-m" is given and lame picks the channel mode itself.
    const QString channels = switches(
        {"", " -m s ", " -m j ", " -m f ", " -m d ", " -m m ", " -m l ", " -m r "},
        s.lameChannelMode);
    return mode + e.tags + QStringLiteral(" --nohist  -q ") + v(s.lameQuality) + tagMode +
           channels + QLatin1Char(' ') + e.custom + QStringLiteral("  ") + q(e.input) +
           QStringLiteral(" -o ") + q(e.output);
}

// Debian's mpcenc takes no "--unicode": it reads UTF-8 arguments as they are.
QString musePack(const CodecSettings &s, const EncodeValues &e)
{
    const QString overwrite = e.overwrite ? QStringLiteral(" --overwrite ") : QString();
    // The quality can have decimals too, so a decimal comma has to become a point here as well.
    return QStringLiteral(" --quality ") + dotted(s.mpcQualityText()) + QLatin1Char(' ') +
           overwrite + QLatin1Char(' ') + e.custom + e.tags + QLatin1Char(' ') + q(e.input) +
           QLatin1Char(' ') + q(e.output);
}

QString oggVorbis(const CodecSettings &s, const EncodeValues &e)
{
    QString mode;
    if (s.oggMethod == L::OggQuality) {
        mode = QStringLiteral(" -q ") + v(s.oggQuality);
    } else {
        mode = QStringLiteral(" -b ") + v(s.oggBitrate);
        // Managed mode relies on the nominal bitrate alone. Otherwise the limits are given: 128
        // with 96 and 160 makes " -b 128 -m 96 -M 160".
        mode += s.oggManaged ? QStringLiteral(" --managed ")
                             : QStringLiteral(" -m ") + v(s.oggMinBitrate) +
                                   QStringLiteral(" -M ") + v(s.oggMaxBitrate);
    }
    return mode + QLatin1Char(' ') + e.custom + e.tags + QStringLiteral("  ") + q(e.input) +
           QStringLiteral(" -o ") + q(e.output);
}

QString opus(const CodecSettings &s, const EncodeValues &e)
{
    // The three methods exclude each other, and the bitrate and complexity are passed with each of
    // them.
    const QString method = switches({" --vbr ", " --cvbr ", " --hard-cbr "}, s.opusMethod);
    return method + QStringLiteral(" --comp ") + v(s.opusComplexity) +
           QStringLiteral(" --bitrate ") + v(s.opusBitrate) + QLatin1Char(' ') + e.custom +
           e.tags + QLatin1Char(' ') + q(e.input) + QLatin1Char(' ') + q(e.output);
}

QString wma(const CodecSettings &s, const EncodeValues &e)
{
    // The quality is stored as a list position and looked up as text, while the bitrate is already
    // a text and may need quoting.
    const QString mode = s.wmaMethod == L::WmaQuality
                             ? QStringLiteral(" --quality ") + pick(L::WmaQualities(), s.wmaQuality)
                             : QStringLiteral(" --bitrate ") + v(s.wmaBitrate);
    const QString codec = switches({" --codec std ", " --codec pro ", " --codec lsl ",
                                    " --codec voice "},
                                   s.wmaCodec);
    return mode + codec + QLatin1Char(' ') + e.custom + e.tags + QLatin1Char(' ') + q(e.input) +
           QLatin1Char(' ') + q(e.output);
}

QString dcaenc(const CodecSettings &s, const EncodeValues &e)
{
    // e.tags is left out here; CodecUsesTagTool answers false for this codec as well.
    return QLatin1Char(' ') + e.custom + QStringLiteral(" -i ") + q(e.input) +
           QStringLiteral(" -o ") + q(e.output) + QStringLiteral(" -b ") + v(s.dcaBitrate);
}

// ffmpeg picks the container by the extension: ".m4r" names none it knows and
// ".aac" means ADTS, which carries no ALAC, so those two get the iPod muxer.
QString alac(const CodecSettings &, const EncodeValues &e)
{
    // Lower case lets ".M4R" and ".AAC" match too.
    const QString suffix = QFileInfo(e.output).suffix().toLower();
    const bool needsMuxer = suffix == QLatin1String("m4r") || suffix == QLatin1String("aac");
    const QString muxer = needsMuxer ? QStringLiteral("-f ipod ") : QString();
    return QStringLiteral(" -y -i ") + q(e.input) + QStringLiteral(" -c:a alac -vn ") + muxer +
           q(e.output) + QLatin1Char(' ') + e.tags + QLatin1Char(' ') + e.custom;
}

// The custom options follow the last switch with no blank of their own.
QString flac(const CodecSettings &s, const EncodeValues &e)
{
    const QString ems = s.flacEms ? QStringLiteral(" -e ") : QString();
    // flac refuses to write over an existing file without "-f". The switch carries its own leading
    // blank because the level before it ends without one when "-e" is off.
    const QString force = e.overwrite ? QStringLiteral(" -f") : QString();
    const QString verify = s.flacVerify ? QStringLiteral(" --verify ") : QString();
    return QStringLiteral(" -") + QString::number(s.flacLevel) + ems + force +
           lossyOption(s, " -b 512 --keep-foreign-metadata ") + verify + e.custom + e.tags +
           QStringLiteral("  ") + q(e.input) + QStringLiteral(" -o ") + q(e.output);
}

QString flaccl(const CodecSettings &s, const EncodeValues &e)
{
    // No tags are passed here: they are written afterwards, by flac in FlacclTagPassStage or by
    // the tag tool, depending on the settings.
    return QLatin1Char(' ') + e.custom + QStringLiteral(" -") +
           pick(L::FlacclLevels(), s.flacclLevel) + QLatin1Char(' ') + q(e.input) +
           QStringLiteral(" -o ") + q(e.output);
}

QString monkeysAudio(const CodecSettings &s, const EncodeValues &e)
{
    // The index maps to steps of a thousand: 0 gives "-c1000" and 4 gives "-c5000".
    const QString level =
        switches({" -c1000", " -c2000", " -c3000", " -c4000", " -c5000"}, s.macLevel);
    return e.tags + QLatin1Char(' ') + q(e.input) + QLatin1Char(' ') + q(e.output) +
           QLatin1Char(' ') + level + QLatin1Char(' ') + e.custom;
}

QString tak(const CodecSettings &s, const EncodeValues &e)
{
    // The letter is glued to the preset number: preset 2 with index 1 gives "-p2e". Its trailing
    // blank belongs to the letter, so the switches after it bring a leading blank for the case
    // without a letter.
    const QString evaluation = switches({"", "e ", "m "}, s.takLevel);
    const QString overwrite = e.overwrite ? QStringLiteral(" -overwrite") : QString();
    const QString md5 = s.takMd5 ? QStringLiteral(" -md5 ") : QString();
    const QString verify = s.takVerify ? QStringLiteral(" -v ") : QString();
    return QStringLiteral("\" \" -e -p") + QString::number(s.takPreset) + evaluation + overwrite +
           lossyOption(s, " -fsl512 ") + md5 + verify + QLatin1Char(' ') + e.custom + e.tags +
           QLatin1Char(' ') + q(e.input) + QLatin1Char(' ') + q(e.output) + QLatin1Char(' ');
}

QString trueAudio(const CodecSettings &, const EncodeValues &e)
{
    return QLatin1Char(' ') + e.custom + e.tags + QStringLiteral(" -e ") + q(e.input) +
           QStringLiteral(" -o ") + q(e.output) + QLatin1Char(' ');
}

// Debian's wavpack reads a second bare path as another input: the output
// goes after "-o".
QString wavPack(const CodecSettings &s, const EncodeValues &e)
{
    QString mode = QStringLiteral(" ");
    // The correction file exists only in hybrid mode, so "-c" is tied to it.
    // EncoderCompanionExtensions tests the same two settings and has to change along with this.
    if (s.wavPackMethod == L::WavPackHybrid) {
        mode = QStringLiteral(" -b") + v(s.wavPackBitrate);
        if (s.wavPackCorrection)
            mode += QStringLiteral(" -c ");
    }
    const QString extra = s.wavPackExtra ? QStringLiteral(" -x ") : QString();
    const QString overwrite = e.overwrite ? QStringLiteral(" -y ") : QString();
    return mode + QStringLiteral(" -h ") + extra + overwrite +
           lossyOption(s, " --blocksize=512 --merge-blocks ") + QLatin1Char(' ') + e.custom +
           e.tags + QLatin1Char(' ') + q(e.input) + QStringLiteral(" -o ") + q(e.output);
}

QString aiff(const CodecSettings &, const EncodeValues &e)
{
    // Naming the format fixes the container whatever extension the output has.
    return QStringLiteral(" -y -i ") + q(e.input) + QStringLiteral(" -f aiff ") + e.custom +
           QLatin1Char(' ') + e.tags + QLatin1Char(' ') + q(e.output);
}

} // namespace

EncodeValues MergeEncodeValues(const QString &mergedWav, const QString &outputPath,
                               const QString &custom, int existingFileAction)
{
    EncodeValues values;
    values.input = mergedWav;
    values.output = outputPath;
    values.custom = custom;
    values.mergeMode = true;
    const QFileInfo existing(outputPath);
    // The encoder is told to overwrite whenever something already stands at the output path, not
    // just when the setting says so. exists() follows links and is false for a link whose target
    // is gone, so isSymLink covers that case.
    values.overwrite =
        existingFileAction == OverwriteIt || existing.exists() || existing.isSymLink();
    return values;
}

// A kind without a template, such as etWAV, gives an empty text; HasEncodeStage tells beforehand
// whether there is something to run.
QString EncoderArguments(TEncoderType kind, const CodecSettings &s, const EncodeValues &e)
{
    switch (kind) {
    case etFDKAAC: return fdkAac(s, e);
    case etFFMpegAAC: return ffmpegAac(s, e);
    case etFHGAAC: return fhgAac(s, e);
    case etNeroAAC: return neroAac(s, e);
    case etQAAC: return qaac(s, e);
    case etFFMpegAC3: return ffmpegAc3(s, e);
    case etLAME: return lame(s, e);
    case etMPC: return musePack(s, e);
    case etOgg: return oggVorbis(s, e);
    case etOpus: return opus(s, e);
    case etWMA: return wma(s, e);
    case etDCA: return dcaenc(s, e);
    case etFFmpegALAC: return alac(s, e);
    case etFLAC: return flac(s, e);
    case etFLACCL: return flaccl(s, e);
    case etAPE: return monkeysAudio(s, e);
    case etTAK: return tak(s, e);
    case etTTA: return trueAudio(s, e);
    case etWavPack: return wavPack(s, e);
    case etAIFF: return aiff(s, e);
    default: return QString();
    }
}

bool HasEncodeStage(TEncoderType kind)
{
    // Depends on the order of the enum: the codecs lie from etFDKAAC up to CodecCount. WAV is left
    // out because the decoder already writes that format.
    return kind >= etFDKAAC && kind < CodecCount && kind != etWAV;
}

QStringList EncoderCompanionExtensions(TEncoderType kind, const CodecSettings &settings)
{
    // Hybrid WavPack with correction writes a second file beside the output, and whoever moves or
    // removes the output needs to know of it.
    if (kind == etWavPack && settings.wavPackMethod == L::WavPackHybrid &&
        settings.wavPackCorrection)
        return {QStringLiteral(".wvc")};
    return {};
}

ToolRole EncoderToolRole(TEncoderType kind)
{
    switch (kind) {
    case etFDKAAC: return ToolRole::FdkAacEncoder;
    case etFHGAAC: return ToolRole::FhgAacEncoder;
    case etNeroAAC: return ToolRole::NeroAacEncoder;
    case etQAAC: return ToolRole::QaacEncoder;
    case etLAME: return ToolRole::LameEncoder;
    case etMPC: return ToolRole::MusePackEncoder;
    case etOgg: return ToolRole::OggVorbisEncoder;
    case etOpus: return ToolRole::OpusEncoder;
    case etWMA: return ToolRole::WmaEncoder;
    case etDCA: return ToolRole::DtsEncoder;
    case etFLAC: return ToolRole::FlacEncoder;
    case etFLACCL: return ToolRole::FlacClEncoder;
    case etAPE: return ToolRole::MonkeysAudioEncoder;
    case etTAK: return ToolRole::TakEncoder;
    case etTTA: return ToolRole::TtaEncoder;
    case etWavPack: return ToolRole::WavPackEncoder;
    default: return ToolRole::DecoderTool; // FFMpeg AAC, AC3, ALAC, AIFF, WAV
    }
}

QString EncodeDuration(TEncoderType kind, const QString &seconds)
{
    // The listed kinds get the length of the audio; the others get a fixed "1", as the lossyWAV
    // and tag stages do.
    switch (kind) {
    case etFFMpegAAC:
    case etNeroAAC:
    case etFFMpegAC3:
    case etOpus:
    case etDCA:
    case etFLACCL:
    case etAIFF:
        return seconds;
    default:
        return QStringLiteral("1");
    }
}

// Copies what identifies the job. Each caller must still set the arguments, executable, kind,
// duration and label.
static EncoderStage jobStage(const JobStageValues &job)
{
    EncoderStage stage;
    stage.source = job.source;
    stage.fileIndex = job.fileIndex;
    stage.displayName = job.displayName;
    return stage;
}

EncoderStage EncodeStage(TEncoderType kind, const CodecSettings &settings,
                         const EncodeValues &values, const JobStageValues &job,
                         const QString &tempFiles, const ToolTable &tools)
{
    EncoderStage stage = jobStage(job);
    // The arguments and the tool are both derived from the same kind, so the switches cannot end
    // up with another encoder's program.
    stage.arguments = EncoderArguments(kind, settings, values);
    stage.executable = tools.path(EncoderToolRole(kind));
    stage.kind = kind;
    stage.duration = EncodeDuration(kind, job.seconds);
    stage.label = QStringLiteral("Encoding");
    stage.tempFiles = tempFiles;
    return stage;
}

bool FlacclTagPassFollows(const CodecSettings &settings)
{
    // The opposite of what CodecUsesTagTool answers for FLACCL, so one of the two ways of writing
    // tags is chosen and never both.
    return !settings.flacclUseTagTool;
}

QString FlacclTagPassArguments(const QString &tags, const QString &output)
{
    // Input and output are the same file, so "-f" is required: without it flac would refuse to
    // replace the existing file.
    return tags + QStringLiteral("  ") + q(output) + QStringLiteral(" -f -o ") + q(output);
}

EncoderStage FlacclTagPassStage(const QString &tags, const QString &output,
                                const JobStageValues &job, const QString &tempFiles,
                                const ToolTable &tools)
{
    EncoderStage stage = jobStage(job);
    stage.arguments = FlacclTagPassArguments(tags, output);
    stage.executable = tools.path(ToolRole::FlacEncoder);
    // The program that runs is flac, so the stage takes its kind and not etFLACCL.
    stage.kind = etFLAC;
    stage.duration = QStringLiteral("1");
    stage.label = QStringLiteral("Writing tags");
    stage.tempFiles = tempFiles;
    return stage;
}

// ---------------------------------------------------------------- lossyWAV

bool LossyWavApplies(TEncoderType kind, const CodecSettings &settings)
{
    // Two conditions: a quality must be chosen, and the codec must be one for which the list is
    // enabled. A quality left over from another codec therefore has no effect.
    return settings.lossyWavQuality != L::LossyWavNotUsed && settings.lossyWavListEnabled(kind);
}

bool LossyWavEncoderOptions(const CodecSettings &settings)
{
    return settings.lossyWavQuality != L::LossyWavNotUsed && settings.lossyWavExtra;
}

QString LossyWavQualityLetter(int quality)
{
    // Index 4 gives "S". Index 0 gives no letter and would leave "-q" without a value, so
    // LossyWavApplies should be asked before the arguments are built.
    return switches({"", "I", "E", "H", "S", "C", "P", "X"}, quality);
}

static QString withoutTrailingSlash(QString folder)
{
    // The size check keeps the root folder "/" from becoming empty.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// The command names only a folder, so lossyWAV chooses the file name and this function has to
// arrive at the same one for the next stage to find the file. "/music/a.b.wav" with "/tmp/" gives
// "/tmp/a.b.lossy.wav".
QString LossyWavOutput(const QString &input, const QString &tempFolder)
{
    const QString name = QFileInfo(input).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension is dropped. A dot at the very start does not count, so the stem is
    // never empty for a name such as ".wav".
    const QString stem = dot > 0 ? name.left(dot) : name;
    return withoutTrailingSlash(tempFolder) + QLatin1Char('/') + stem +
           QStringLiteral(".lossy.wav");
}

QString LossyWavArguments(const CodecSettings &settings, const QString &input,
                          const QString &tempFolder)
{
    // The folder goes in without its trailing slash, in the same form that LossyWavOutput uses.
    return QStringLiteral("\" \" ") + q(input) + QStringLiteral("  -q ") +
           LossyWavQualityLetter(settings.lossyWavQuality) + QStringLiteral(" -o ") +
           q(withoutTrailingSlash(tempFolder));
}

EncoderStage LossyWavStage(const CodecSettings &settings, const QString &input,
                           const QString &tempFolder, const JobStageValues &job,
                           const ToolTable &tools)
{
    EncoderStage stage = jobStage(job);
    stage.arguments = LossyWavArguments(settings, input, tempFolder);
    stage.executable = tools.path(ToolRole::LossyWavTool);
    stage.kind = etLossyWAV;
    stage.duration = QStringLiteral("1");
    stage.label = QStringLiteral("lossyWAV");
    return stage;
}

// ---------------------------------------------------------------- what follows

bool CodecUsesTagTool(TEncoderType kind, const CodecSettings &settings)
{
    // Codecs with a setting follow it, the first four never use the tool, and the remaining codecs
    // always do. The range check makes kinds outside the codec list answer false.
    switch (kind) {
    case etMPC:
    case etFFMpegAC3:
    case etDCA:
    case etAIFF:
        return false;
    case etLAME: return settings.lameUseTagTool;
    case etOgg: return settings.oggUseTagTool;
    case etOpus: return settings.opusUseTagTool;
    case etFLAC: return settings.flacUseTagTool;
    case etFLACCL: return settings.flacclUseTagTool;
    default: return kind >= etFDKAAC && kind < CodecCount;
    }
}

std::optional<ToolRole> GainToolRole(TEncoderType kind)
{
    // The AAC encoders share one tool because the output format matters here and not the encoder;
    // FLAC and FLACCL share theirs likewise. No value means that there is no gain tool for the
    // codec, as with Opus.
    switch (kind) {
    case etFDKAAC:
    case etFFMpegAAC:
    case etFHGAAC:
    case etNeroAAC:
    case etQAAC:
        return ToolRole::AacGainTool;
    case etLAME: return ToolRole::Mp3GainTool;
    case etMPC: return ToolRole::MusePackGainTool;
    case etOgg: return ToolRole::VorbisGainTool;
    case etFLAC:
    case etFLACCL:
        return ToolRole::FlacMetadataTool;
    case etWavPack: return ToolRole::WavPackGainTool;
    default: return std::nullopt;
    }
}
