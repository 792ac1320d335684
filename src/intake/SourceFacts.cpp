/*
 * Collects what is known about a source's audio from the media library into one SourceFacts value.
 * Facts already kept in a list entry are reused while its file exists; otherwise the file is
 * opened once and queried again. Number texts are reduced to integers here, with 0 standing for no
 * usable number.
 */
#include "intake/SourceFacts.h"

#include "intake/MediaInfoLibrary.h"
#include "intake/MediaQueries.h"

#include <QFileInfo>

namespace
{

int leadingNumber(const QString &text)
{
    int value = 0;
    for (const QChar c : text.trimmed()) {
        // Stopping above 100000000 keeps the next step within int: at most 1000000009. Text such
        // as "48000 / 44100" stops at the blank and gives 48000.
        if (!c.isDigit() || value > 100000000)
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

int exactBitDepth(const QString &text)
{
    const QString depth = text.trimmed();
    // The whole text must match: "24" gives 24, while "20" and "24 / 16" give 0.
    for (int bits : {16, 24, 32}) {
        if (depth == QString::number(bits))
            return bits;
    }
    return 0;
}

} // namespace

SourceFacts ReadSourceFacts(const MediaInfoFile &file, const QString &path, int audioStreams)
{
    SourceFacts facts;
    facts.known = true;
    facts.audioOnly = IsAudioOnlySource(file, path);
    facts.alac = IsAlacSource(file, path);
    facts.lossless = IsLosslessSource(file, path);
    facts.firstBitDepth = exactBitDepth(file.get(MediaStream::Audio, 0, QStringLiteral("BitDepth")));
    facts.firstSampleRate =
        leadingNumber(file.get(MediaStream::Audio, 0, QStringLiteral("SamplingRate")));
    facts.firstChannels =
        leadingNumber(file.get(MediaStream::Audio, 0, QStringLiteral("Channel(s)")));
    for (int i = 0; i < audioStreams; ++i)
        facts.streamChannels.append(AudioChannelCount(file, i));
    return facts;
}

SourceFacts CurrentSourceFacts(const FileListEntry &entry)
{
    const QFileInfo info(entry.SourceFile);
    if (entry.Facts.known && info.isFile())
        return entry.Facts;
    if (!info.isFile()) {
        // What each question gives for a missing file.
        SourceFacts facts;
        // Marked known although there is no file; only lossless is asked, from the path.
        facts.known = true;
        facts.lossless = IsLosslessSource(entry.SourceFile);
        return facts;
    }
    const MediaInfoFile file(entry.SourceFile);
    return ReadSourceFacts(file, entry.SourceFile, MediaStreamCount(file, true));
}

int ChosenStreamChannels(const FileListEntry &entry, const SourceFacts &facts)
{
    const int stream = entry.audioStreamNumber();
    // A stream beyond the kept counts is asked from the file itself.
    if (stream < facts.streamChannels.size())
        return facts.streamChannels.at(stream);
    return AudioChannelCount(entry.SourceFile, stream);
}
