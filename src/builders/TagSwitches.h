#pragma once

#include "builders/Artwork.h"
#include "builders/TagStage.h"

#include <QString>

#include <optional>

class LogWriter;

// How a codec's output receives its tags.
enum class TagRoute {
    TagTool,  // the tag file, written into the file by the tag-tool stage
    Switches, // tag switches on the encoder's command line (FLACCL: an extra
              // FLAC pass over the finished file)
    None,     // AC3, AIFF, dcaenc
};

// The route of a codec: MusePack always by switches; LAME, Ogg Vorbis, Opus,
// FLAC and FLACCL by their tag-tool check box; AC3, AIFF and dcaenc none;
// every other codec the tag tool.
TagRoute TagRouteFor(TEncoderType kind, const CodecSettings &codec);

// The values a switch set is made of.
struct TagSwitchValues {
    QString artist;
    QString title;
    QString genre;
    QString album;
    QString date;
    QString track;
    QString comment;
    QString composer;
    // FLAC only: the album artist (written when longer than one character)
    // and the ReplayGain values (written when set).
    QString albumArtist;
    std::optional<TRGInfo> gains;
};

// The values of a file entry. LAME, MusePack, Ogg Vorbis and Opus take the
// custom-tag window's artist, genre, album and date; FLAC and FLACCL the
// entry's own. FLAC gets the ReplayGain values when the source is lossless
// and "Copy to lossless output from lossless source" is checked.
TagSwitchValues EntryTagSwitchValues(TEncoderType kind, const TTagInfo &tags,
                                     const CustomTagValues &custom, const GeneralSettings &general);

// The values of a CD track: its artist is the composer too, and FLAC gets
// no album artist and no ReplayGain values.
TagSwitchValues TrackTagSwitchValues(const TrackTagValues &track);

// The codec's switch set, each set beginning with a blank and each value one
// quoted argument; empty for a codec that takes no tag switches.
QString TagSwitchText(TEncoderType kind, const TagSwitchValues &values);

// How the encoder takes the picture on the switch route: LAME --ti, FLAC and
// FLACCL --picture=, Opus --picture; none for the others.
std::optional<ArtworkForm> SwitchArtworkForm(TEncoderType kind);

// The <tags> text of a file entry's encode stage. On the tag-tool route it
// writes the tag file (temporary folder + entry index + "tag.txt", with the
// picture to embed as "Cover") and gives a single blank; on the switch route
// it gives the switch set followed, for LAME, FLAC, FLACCL and Opus, by the
// picture switch; with no route a single blank.
QString BuildTagSwitches(TEncoderType kind, const TagEntry &entry, const TagSettings &settings,
                         LogWriter *log = nullptr);

// The same for a CD track: the tag file (not for WAV) holds the track's
// values; the picture switch uses the track's cover path directly, when
// artwork is enabled and set to embedding and the file exists.
QString BuildTrackTagSwitches(TEncoderType kind, const TrackTagValues &track, int trackIndex,
                              int trackCount, const TagSettings &settings);
