#pragma once

#include "app/GeneralSettings.h"
#include "app/ToolTable.h"
#include "builders/CodecSettings.h"
#include "builders/EncoderTemplates.h"
#include "builders/TagFile.h"
#include "common/UnitCommonTypes.h"
#include "common/UnitTagTypes.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The tag file an output gets and the tag-tool stage that writes it into the
// finished file. The values come from a list entry's TTagInfo (with the
// custom-tag window applied) or from a CD track.

// The custom-tag window: when useValues is on, each of the four texts that
// holds more than blanks replaces the entry's own value for every file; an
// empty box leaves that value alone. The performer is only output naming's
// fallback for the artist. Every box starts empty.
struct CustomTagValues {
    bool useValues = false; // UseValuesBtn
    QString artist;         // ArtistEdit
    QString genre;          // GenreEdit
    QString album;          // AlbumEdit
    QString date;           // DateEdit: a year, year-month or year-month-day
    QString performer;      // PerformerEdit
};

// The text a custom-tag box gives a tag or a name: without the blanks around
// it, and for the date only the complete date it begins with. Empty: the
// box leaves the value alone.
QString CustomTagText(const QString &box);
QString CustomTagDate(const QString &box);

// The entry's tags with the custom-tag window applied.
TTagInfo ApplyCustomTags(const TTagInfo &tags, const CustomTagValues &custom);

// One list entry as the tag and artwork stage sees it.
struct TagEntry {
    QString sourcePath;
    int index = 0; // the entry's index in the file list
    TTagInfo tags; // the entry's own values (before the custom-tag window)
};

// The tag values of one CD track: the nine texts of its track record.
struct TrackTagValues {
    QString Title;
    QString Artist;
    QString Album;
    QString TrackNo;
    QString AlbumArtist; // the disc artist
    QString Date;
    QString Genre;
    QString Comment;
    QString CoverPath; // the cover picture for this track, empty when none
};

// Everything the tag stage reads besides the entry: the settings models and
// the tool table (the tag tool's presence, the picture tool).
struct TagSettings {
    GeneralSettings general;
    CodecSettings codec;
    CustomTagValues custom;
    ToolTable tools;
};

// Whose values a tag file or a switch set carries; CD tracks differ in a few
// values (the Apple Lossless tool name among them).
enum class TagSource { FileEntry, CdTrack };

// The tag family of a codec; none for MusePack, AC3, AIFF and dcaenc, which
// never use the tag tool.
std::optional<TagFamily> CodecTagFamily(TEncoderType kind);

// The encoder's name the tag file's "tool" key carries ("Lame", "FLAC", ...);
// Apple Lossless is "FFMpeg" for a file entry and "RefALAC" for a CD track.
QString TagToolEncoderName(TEncoderType kind, TagSource source = TagSource::FileEntry);

// temporary folder + "/" + entry index + "tag.txt" (one "/" between them
// whether or not the folder ends with one).
QString TagFilePath(const QString &tempFolder, int entryIndex);

// A "tag" section: the keys to write, in writing order, with their values.
// A field that is absent is not written.
using TagFileEntries = QList<QPair<TagField, QString>>;

// The section of a file entry's tag file. tags already carry the custom-tag
// window's values; cover is the picture to embed (empty for none). Without
// "Copy tags from source" only "Cover" is written.
TagFileEntries EntryTagFileEntries(TEncoderType kind, const TTagInfo &tags,
                                   const GeneralSettings &general, const QString &cover);

// The section of a CD track's tag file: trackCount is the number of rows of
// the track list; the composer, sort and ReplayGain keys are written empty,
// no disc keys, and the track's cover path as "Cover" in every case.
TagFileEntries TrackTagFileEntries(TEncoderType kind, const TrackTagValues &track, int trackCount,
                                   const GeneralSettings &general);

// Writes the tag file: "type" in "taginfo", then the "tag" section. The file
// is made new: a tag file left at this path by an earlier run is replaced, so
// none of its values can reach this output (WriteScratchFile: a file not
// written whole is removed). False when it cannot be saved.
bool WriteTagFile(const QString &path, TagFamily family, const TagFileEntries &entries);

// The file's text: what a new TagFile holds after setType(family) and
// setValue of each entry in order, made without its search per key.
QString NewTagFileText(TagFamily family, const TagFileEntries &entries);

// A CD track's WAV output gets no tag file (and so no tag-tool stage).
bool TrackGetsTagFile(TEncoderType kind);

// Whether the tag-tool stage follows the encoder: the codec's own condition
// (CodecUsesTagTool), the tag tool present beside the program and "Copy tags
// from source" checked.
bool TagToolStageFollows(TEncoderType kind, const CodecSettings &codec,
                         const GeneralSettings &general, const ToolTable &tools);

// " " "<tag file>" "<out>": the quoted blank stands for the program name.
QString TagToolArguments(const QString &tagFilePath, const QString &output);

// The "Writing Tags" stage: the tag tool over the intermediate output, kind
// etLabelwright, duration "1", no files to delete.
EncoderStage TagToolStage(const QString &tagFilePath, const QString &output,
                          const JobStageValues &job, const ToolTable &tools);
