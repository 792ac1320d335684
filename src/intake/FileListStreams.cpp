#include "intake/FileListStreams.h"

#include "intake/FileListItem.h"

const QString &AudioTrackListHint()
{
    static const QString hint = QStringLiteral(
        "ID, Codec, Bitrate, Channels, Sampling rate, Language, Duration, Bit Depth, File Size");
    return hint;
}

QStringList AudioTrackItems(const FileListValues &entry)
{
    if (entry.TrackDescriptions.isEmpty())
        return {};
    return entry.TrackDescriptions.split(QLatin1Char('|'));
}

QString AudioTrackItemId(const QString &description)
{
    const int comma = description.indexOf(QLatin1Char(','));
    return comma < 0 ? description : description.left(comma);
}

int ChosenAudioTrackItem(const FileListValues &entry)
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

bool ChooseAudioTrack(FileListValues &entry, int index)
{
    const QStringList items = AudioTrackItems(entry);
    if (index < 0 || index >= items.size())
        return false;
    entry.TrackId = AudioTrackItemId(items.at(index));
    const QStringList codecs = entry.CodecList.split(QLatin1Char(','));
    if (index < codecs.size())
        entry.TrackCodec = codecs.at(index);
    return true;
}

AudioMethodControls AudioMethodControlsFor(int method, bool converterTabShown)
{
    AudioMethodControls controls;
    if (method != MethodCopy)
        return controls;
    controls.codecControlsEnabled = false;
    controls.refreshCodecSummary = false;
    if (converterTabShown)
        controls.summaryText = QStringLiteral("Copying audio");
    return controls;
}
