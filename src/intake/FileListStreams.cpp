#include "intake/FileListStreams.h"

#include "intake/FileListEntry.h"

const QString &AudioTrackListHint()
{
    static const QString hint = QStringLiteral(
        "ID, Codec, Bitrate, Channels, Sampling rate, Language, Duration, Bit Depth, File Size");
    return hint;
}

QStringList AudioTrackItems(const FileListEntry &entry)
{
    return entry.TrackDescriptions;
}

QString AudioTrackItemId(const QString &description)
{
    const int comma = description.indexOf(QLatin1Char(','));
    return comma < 0 ? description : description.left(comma);
}

int ChosenAudioTrackItem(const FileListEntry &entry)
{
    const QStringList items = AudioTrackItems(entry);
    if (items.isEmpty())
        return -1;
    for (int i = 0; i < items.size(); ++i) {
        if (AudioTrackItemId(items.at(i)) == entry.TrackId)
            return i;
    }
    return 0;
}

bool ChooseAudioTrack(FileListEntry &entry, int index)
{
    const QStringList items = AudioTrackItems(entry);
    if (index < 0 || index >= items.size())
        return false;
    entry.TrackId = AudioTrackItemId(items.at(index));
    if (index < entry.CodecList.size())
        entry.TrackCodec = entry.CodecList.at(index);
    return true;
}

AudioMethodControls AudioMethodControlsFor(int method, bool converterTabShown)
{
    AudioMethodControls controls;
    if (method != int(ProcessingMethod::Copy))
        return controls;
    controls.codecControlsEnabled = false;
    controls.refreshCodecSummary = false;
    if (converterTabShown)
        controls.summaryText = QStringLiteral("Copying audio");
    return controls;
}
