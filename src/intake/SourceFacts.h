#pragma once

#include "intake/FileListEntry.h"

#include <QString>

class MediaInfoFile;

// The facts the command builders need (SourceFacts), from a file already open
// in the media library; audioStreams is the number of audio streams whose
// channel counts are kept. The result is known.
SourceFacts ReadSourceFacts(const MediaInfoFile &file, const QString &path, int audioStreams);

// The facts of an entry's source: the kept ones while the source is still a
// file, else (none kept, or the file is gone) read anew from the file with one
// open, giving what the single questions give for it.
SourceFacts CurrentSourceFacts(const FileListEntry &entry);

// The channel count of the entry's chosen audio stream (AudioChannelCount).
int ChosenStreamChannels(const FileListEntry &entry, const SourceFacts &facts);
