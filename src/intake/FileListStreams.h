#pragma once

#include <QString>
#include <QStringList>

struct FileListValues;

// The audio-track chooser (AudioTrackList) and the method chooser
// (AudioMethodList) as rules over an entry's values.

// The chooser's hint text.
const QString &AudioTrackListHint();

// The chooser's items for an entry: its descriptions split at "|" (strictly).
QStringList AudioTrackItems(const FileListValues &entry);

// The id of a description: the text before its first ",".
QString AudioTrackItemId(const QString &description);

// The item to show selected: the first whose id equals the entry's TrackId,
// else the first; -1 when there are no items.
int ChosenAudioTrackItem(const FileListValues &entry);

// Choosing item `index`: TrackId becomes the item's id and TrackCodec the
// codec at the same position of CodecList. False (the entry unchanged) for an
// index outside the items.
bool ChooseAudioTrack(FileListValues &entry, int index);

// The positions of AudioMethodList.
enum AudioMethod { MethodEncode = 0, MethodCopy = 1, MethodMerge = 2 };

// What choosing a method does to the codec controls of the main window: the
// codec settings button, the codec list, the previous and next codec buttons,
// the filters button, the summary label and the preset list.
struct AudioMethodControls {
    bool codecControlsEnabled = true;
    // "Copying audio" while copying on the converter tab; otherwise empty,
    // and the codec summary is refreshed.
    QString summaryText;
    bool refreshCodecSummary = true;
};
AudioMethodControls AudioMethodControlsFor(int method, bool converterTabShown);
