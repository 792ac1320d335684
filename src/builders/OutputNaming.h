#pragma once

#include "builders/CustomTagWindow.h"
#include "builders/GivenFolders.h"
#include "common/UnitCommonTypes.h"
#include "engine/SettingsSummary.h"
#include "intake/FileListEntry.h"

#include <QString>

#include <functional>
#include <optional>

class LogWriter;
struct GeneralSettings;
struct TTagInfo;

// Where a job's result goes: the output extension, the output folder, the
// optional folder structure and name patterns, and the existing-file policy.
// Paths use "/"; a final path never leaves its output folder, whatever the
// tags or patterns hold.

// The values naming reads, from the main window and the general settings.
struct OutputNamingSettings {
    QString outputFolder;                     // DirectoryEdit
    bool sameAsSource = false;                // SameAsSourceBtn
    bool folderStructure = true;              // FolderStructBtn
    int structureMode = 0;                    // FolderStructList, 0 to 3
    QString folderDepth = QStringLiteral("1"); // DirDepthEdit
    QString customFolder;                     // CustomFolderEdit
    QString customFileName;                   // CustomFileNameEdit
    bool encoderSuffix = true;                // FolderSuffixBtn
    int existingFileAction = 0;               // OverWriteList
    int aacExtension = 0;                     // AACExtList index
    TEncoderType codec = etLAME;
    RunMethod method = RunMethod::EncodeAudio;
    NamingTagWindow customTags;
    // Batch mode's given folders: with FullFolderTree and an output folder,
    // the tree mirrored is the one given (see GivenFolders.h).
    GivenFolders givenFolders;

    static OutputNamingSettings from(const GeneralSettings &general, const QString &outputFolder,
                                     bool sameAsSource, TEncoderType codec, RunMethod method,
                                     const NamingTagWindow &customTags);
};

// The structure modes of FolderStructList.
enum FolderStructureMode {
    FullFolderTree = 0,
    OnlyOneParentFolder = 1,
    CustomFolderTree = 2,
    CustomFolderDepth = 3,
};

// OverWriteList's items.
enum ExistingFileAction { AddIndexToNewFiles = 0, SkipIt = 1, OverwriteIt = 2 };

// The entry's output extension: the codec's (CodecExtension) for "Encode
// Audio", by the stream's codec text for "Copy Audio" (empty when it cannot
// be copied).
QString OutputExtension(const OutputNamingSettings &settings, const FileListEntry &entry);

// "_Lame", "_FLAC", ... for the codecs, "_COPY" for "Copy Audio".
QString EncoderSuffix(TEncoderType kind, RunMethod method);

// The output folder of an entry: the source's folder with "Same as source",
// else DirectoryEdit; no trailing "/".
QString OutputFolderFor(const OutputNamingSettings &settings, const QString &sourcePath);

// The sub-folder the structure options make for an entry (possibly empty).
// Mirroring given folders, the encoder suffix goes on the given folder's
// name ("Music_Lame/album"), so that one tree stays one tree.
QString OutputSubfolder(const OutputNamingSettings &settings, const FileListEntry &entry);

// The final output path of an entry, separators collapsed; what it adds to
// the output folder holds no line break.
QString FinalOutputPath(const OutputNamingSettings &settings, const FileListEntry &entry,
                        const QString &extension);

// --- name patterns ---

// The pattern of cue-track file names.
inline const QString CueTrackNamePattern = QStringLiteral("%tracknumber% - %title% - %album%");

// Expands %title%, %artist%, %album%, %genre%, %date%, %tracknumber%,
// %discnumber% and %albumartist% (any letter case) with the entry's values,
// or the custom-tag window's artist, album, genre, date and performer when
// it applies them (each box that is not empty; an empty one leaves the
// entry's value). No value can add a folder level or step out of a folder:
// values lose "/" and "\", and a value of dots only becomes empty. When all
// eight values are empty the pattern comes back unchanged and *allEmpty is
// set. Sends the trace "Output file name: " + the result.
QString ExpandNamePattern(const QString &pattern, const TTagInfo &tags,
                          const NamingTagWindow &customTags, bool *allEmpty = nullptr);

// The three variants. A cue track's file name (no folders; empty when every
// value is empty); the custom file name of mode 2 (the source's file name
// with its extension when the structure is off, the pattern empty or the
// source missing); the custom folder of mode 2 ("/" for an empty pattern,
// the source's file name for a missing source, the encoder suffix or nothing
// when every value is empty).
QString CueTrackFileName(const TTagInfo &tags, const NamingTagWindow &customTags);
QString CustomFileName(const OutputNamingSettings &settings, const FileListEntry &entry);
QString CustomFolderName(const OutputNamingSettings &settings, const FileListEntry &entry);

// Removes " * / : < > ? | from a text (nothing more).
QString StripInvalidNameChars(const QString &text);
// For texts that may hold folders ("/" stays): removes " * : < > ? |, and
// a folder level made only of dots ("..") becomes empty.
QString SafeRelativePath(const QString &text);
// Line feeds and carriage returns become blanks.
QString WithoutLineBreaks(const QString &text);
// Every run of "/" becomes one.
QString CollapseSeparators(const QString &path);

// The existing-file policy at build time. "Skip it": an existing path is
// logged "<path> already exists, so it is skipped." and nothing comes back.
// "Overwrite it": logged "<path> already exists, overwriting." and kept.
// "Add index to new files": the first free name of the "_1_2" rule. The
// companions the job writes beside its output (companionExtensions, see
// ExistingFileIndex.h) make a name taken as the output itself does.
//
// A path this run already claims (claimedBy answers why: the output of
// another job, a source of the run) is never taken, whatever the policy: the
// output gets an index instead (a source under "Skip it" is an existing file
// and is skipped).
//
// Whether a name exists is asked of `exists` when given (the file system
// otherwise): a builder whose earlier jobs may already have written their
// outputs answers for those names as they were before the run. A skipped
// output's log line also goes to *skippedLine when given.
using ClaimCheck = std::function<QString(const QString &path)>;
using ExistsCheck = std::function<bool(const QString &path)>;
std::optional<QString> ResolveExistingOutput(const QString &finalPath, const QString &extension,
                                             int existingFileAction, LogWriter *log,
                                             const QStringList &companionExtensions = {},
                                             const ClaimCheck &claimedBy = {},
                                             const ExistsCheck &exists = {},
                                             QString *skippedLine = nullptr);
