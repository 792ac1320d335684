#pragma once

#include "app/GeneralSettings.h"
#include "app/ToolTable.h"

#include <QSet>
#include <QString>
#include <QStringList>

class LogWriter;

// Cover pictures for outputs: the one to embed (extracted from the source or
// found beside it) and the ones placed next to the output file.
//
// A picture found beside a source (or downloaded for a CD) is taken only when
// it is a regular file, after following links, of at most the general
// settings' "artworklimit" megabytes; it is copied with a bounded read that
// never waits on a FIFO. Anything else is skipped with the main-log line
// "Artwork skipped: <path> is not a regular file" (or "... is larger than
// 50 MB") and the job goes on without it.

// A picture file is an album picture when its name contains, in any letter
// case, "FRONT", "BACK", "DISC", "CD", "INLAY", "CASE", "BOX", "TRAY",
// "FOLDER", "COVER" or "ALBUM".
bool IsAlbumPictureName(const QString &fileName);

// The extensions a folder search accepts: ".png", ".jpeg", ".jpg", and with
// the wider set also ".gif" and ".bmp" (compared in any letter case).
enum class PictureExtensions { Common, Wide };

// The artwork bound of the general settings in bytes.
qint64 ArtworkLimitBytes(const GeneralSettings &general);

// Whether a picture may be handed on: a regular file (after links) of at most
// limitBytes. A picture that is there but is not one gets its "Artwork
// skipped: " line in the main log; a missing one (or an empty path) is simply
// not usable.
bool ArtworkCandidateUsable(const QString &path, qint64 limitBytes, LogWriter *log);

// The first album picture of a folder, in name order: a file (not a folder)
// whose extension is one of the set and whose name marks an album picture,
// and which ArtworkCandidateUsable takes (the ones it does not are passed
// over). Empty when there is none.
QString FindFolderArtwork(const QString &folder, PictureExtensions extensions,
                          qint64 limitBytes, LogWriter *log);

// Every album picture of a folder with a common extension, in name order.
QStringList FolderAlbumPictures(const QString &folder);

// Whether the entry's picture type names an embedded picture (not empty and
// not "fff").
bool HasEmbeddedPicture(const QString &imageType);

// Runs the picture tool on the source: its embedded picture goes to
// destinationBase + "." + its type. Waits for the tool while events are
// processed. Gives the written picture's path, or empty when none was
// written (no picture, the tool missing or failing).
QString ExtractEmbeddedPicture(const QString &sourcePath, const QString &imageType,
                               const QString &destinationBase, const ToolTable &tools,
                               LogWriter *log);

// The picture to embed in an output, by the general settings' priority:
// only with artwork enabled and set to "Embed artwork to output file", and
// only for a source that exists.
// - "Embedded artwork first": the source's own picture, extracted to
//   temporary folder + "/" + entry index + "." + type (resized in place when
//   "Resize artwork:" is checked); else the folder's first album picture
//   (".png", ".jpeg", ".jpg").
// - "External artwork first": the folder's first album picture (".gif" and
//   ".bmp" accepted too); else the source's own picture, not resized.
// Gives the picture's path, or empty.
QString PickArtworkPath(const GeneralSettings &general, const ToolTable &tools,
                        const QString &sourcePath, const QString &imageType, int entryIndex,
                        LogWriter *log = nullptr);

// How the encoder receives the picture.
enum class ArtworkForm {
    BarePath,   // the tag file's "Cover" (tag-tool route, and every other codec)
    LameSwitch, // ␣--ti "<path>"
    FlacSwitch, // ␣--picture="<path>"
    OpusSwitch, // ␣--picture "<path>"␣
};

// The picture in the form the encoder takes it; empty for an empty path.
QString FormatArtwork(ArtworkForm form, const QString &path);

// PickArtworkPath in the encoder's form.
QString PickArtwork(ArtworkForm form, const GeneralSettings &general, const ToolTable &tools,
                    const QString &sourcePath, const QString &imageType, int entryIndex,
                    LogWriter *log = nullptr);

// flac reads a "|" in --picture's value as a field separator, so a picture
// whose path holds one is given to it as a copy in the temporary folder
// (entry index + "cover." + extension), read within limitBytes. Gives the
// path flac can take, or empty when no such path can be made.
QString FlacReadablePicture(const QString &path, const QString &tempFolder, int entryIndex,
                            qint64 limitBytes, LogWriter *log = nullptr);

// Whether the general settings embed artwork in outputs ("Enable artwork"
// with "Embed artwork to output file").
bool ArtworkIsEmbedded(const GeneralSettings &general);

// Whether the general settings put artwork next to the output ("Enable
// artwork" with "Extract artwork to output folder").
bool ArtworkGoesToOutputFolder(const GeneralSettings &general);

// Places artwork next to outputs while a run's jobs are built, when
// ArtworkGoesToOutputFolder: the source's embedded picture beside the final
// output under the output's name (its extension replaced by the picture's),
// and with "Copy external artwork too" the source folder's album pictures in
// the output folder under their own names (each once per run and folder).
//
// A picture is written under a GUID name in the output folder, listed in
// the run's journal (in the work folder, the temporary folder), and then
// given its name by the rename tool under the run's existing-file policy,
// as an output is: a file that was there stays with "Skip it" (the new
// picture is dropped), the new picture takes the next free indexed name
// with "Add index to new files" (cover_1.jpg, ...), and only "Overwrite it"
// replaces it. Nothing is written by halves under a picture's name.
class ArtworkPlacer
{
public:
    ArtworkPlacer(const GeneralSettings &general, const ToolTable &tools, int existingFileAction,
                  LogWriter *log = nullptr);

    // Both kinds of picture for one output (nothing unless
    // ArtworkGoesToOutputFolder).
    void placeBeside(const QString &sourcePath, const QString &imageType,
                     const QString &outputFolder, const QString &finalOutputPath);
    // The source's embedded picture beside the output; its final path, or
    // empty when none was placed.
    QString extractBeside(const QString &sourcePath, const QString &imageType,
                          const QString &finalOutputPath);
    // Every album picture of the source folder with a common extension,
    // each read within the artwork bound (the ones that are not regular
    // files of that size are skipped and logged), into the output folder;
    // none into the folder it lies in, none a second time in this run. Gives
    // the final paths of the pictures placed.
    QStringList copyExternal(const QString &sourceFolder, const QString &outputFolder);

private:
    QString publish(const QString &written, const QString &finalPath);
    void removeWritten(const QString &written);
    void writeMain(const QString &line);

    GeneralSettings m_general;
    ToolTable m_tools;
    int m_existingFileAction = 0;
    LogWriter *m_log = nullptr;
    QSet<QString> m_copied; // source picture + "\n" + output folder
};
