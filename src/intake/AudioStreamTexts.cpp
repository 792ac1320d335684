#include "intake/AudioStreamTexts.h"

#include "intake/MediaInfoLibrary.h"
#include "intake/MediaInfoTexts.h"

namespace
{

QString orDefault(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

} // namespace

QString AudioCodecText(const MediaInfoFile &file, int stream)
{
    const QString codec = file.get(MediaStream::Audio, stream, QStringLiteral("Codec"));
    if (!codec.isEmpty())
        return codec;
    const QString format = file.get(MediaStream::Audio, stream, QStringLiteral("Format"));
    if (format == QLatin1String("MPEG Audio")) {
        const QString profile =
            file.get(MediaStream::Audio, stream, QStringLiteral("Format_Profile"));
        if (!profile.isEmpty())
            return format + QLatin1Char(' ') + profile;
    }
    return format;
}

QString FileSizeText(const MediaInfoFile &file)
{
    return file.get(MediaStream::General, 0, QStringLiteral("FileSize/String"));
}

AudioStreamTexts ReadAudioStreamTexts(const MediaInfoFile &file, int stream)
{
    const QString zero = QStringLiteral("0");
    const QString unknown = QStringLiteral("unk");
    AudioStreamTexts t;
    t.bitRate =
        orDefault(file.get(MediaStream::Audio, stream, QStringLiteral("BitRate/String")), zero);
    t.codec = orDefault(AudioCodecText(file, stream), unknown);
    t.channels =
        orDefault(file.get(MediaStream::Audio, stream, QStringLiteral("Channel(s)/String")), zero);
    t.samplingRate = orDefault(
        file.get(MediaStream::Audio, stream, QStringLiteral("SamplingRate/String")), zero);
    t.language = orDefault(file.get(MediaStream::Audio, stream, QStringLiteral("Language/String3")),
                           unknown);
    t.bitDepth =
        orDefault(file.get(MediaStream::Audio, 0, QStringLiteral("BitDepth")).trimmed(), unknown);
    return t;
}

bool ReadPlainAudioStreamTexts(const MediaInfoFile &file, int stream, AudioStreamTexts &out)
{
    auto audio = [&file, stream](const char *parameter) {
        return file.get(MediaStream::Audio, stream, QString::fromLatin1(parameter));
    };
    // A language is written as a three-letter code from a table the library keeps.
    if (!audio("Language").isEmpty())
        return false;
    const QString bitRate = AudioBitRateText(audio("BitRate"), audio("Format"));
    const QString channels = ChannelsText(audio("Channel(s)"));
    const QString samplingRate = SamplingRateText(audio("SamplingRate"));
    if (bitRate.isNull() || channels.isNull() || samplingRate.isNull())
        return false;
    const QString zero = QStringLiteral("0");
    const QString unknown = QStringLiteral("unk");
    out.bitRate = orDefault(bitRate, zero);
    out.codec = orDefault(AudioCodecText(file, stream), unknown);
    out.channels = orDefault(channels, zero);
    out.samplingRate = orDefault(samplingRate, zero);
    out.language = unknown;
    out.bitDepth =
        orDefault(file.get(MediaStream::Audio, 0, QStringLiteral("BitDepth")).trimmed(), unknown);
    return true;
}

QString PlainFileSizeText(const MediaInfoFile &file)
{
    return FileSizeTextFromBytes(file.get(MediaStream::General, 0, QStringLiteral("FileSize")));
}
