#pragma once

#include "builders/FileJobBuilder.h"
#include "engine/EncoderStage.h"
#include "extras/MergeTags.h"

#include <QString>
#include <QStringList>

class LogWriter;
class TEncoder;
struct RunData;

// The final phase of "Merge Audio": the merge list of the prepared pieces,
// and the merge slot's stages that join them into one WAV, encode it to the
// chosen file and tag it.

inline const QString MergeListFileName = QStringLiteral("mergelist.txt");
inline const QString MergedWavFileName = QStringLiteral("merge.wav");
inline const QString MergeTagFileName = QStringLiteral("mergetag.txt");

// temporary folder + "/" + name.
QString MergeTempPath(const QString &tempFolder, const QString &name);

// The chosen name with its extension (of the file name's last dot, if any)
// replaced by the codec's: "album.ogg" with Opus gives "album.opus".
QString MergeOutputPath(const QString &chosenName, const QString &extension);

// Writes the merge list: its lines in UTF-8 (the concat demuxer reads
// UTF-8), each ended by CR LF. False with the reason when it cannot.
bool SaveMergeList(const QString &path, const QStringList &lines, QString *error);

// ` -y -f concat -safe 0 -i "<list>" -threads 0 -c copy "<wav>"`: absolute
// paths are "unsafe" to the concat demuxer without -safe 0, and its errors
// go to the merge log (no -loglevel panic).
QString MergeConcatArguments(const QString &listPath, const QString &wavPath);

// What BuildMergeJob reads.
struct MergeJobInput {
    FileJobSettings settings;
    MergeTagValues tags;
    QString chosenName; // the save dialog's answer
    // The sources of the run: an output in a source's place gets an index.
    QStringList sources;
    // The length the output must hold (MergePartBuilder::mergedLengthMs).
    qint64 mergedLengthMs = -1;
};

// The rename list of the merged output in the temporary folder.
inline const QString MergeRenameListName = QStringLiteral("renamemerge.txt");

// What BuildMergeJob built.
struct MergeJobResult {
    bool built = false;  // false: the output exists and "Skip it" skipped it
    QString outputPath;  // the merged file's final path
    // The GUID-named file in the merged file's folder that the merge's
    // tools write (listed in the run's journal until it is renamed).
    QString intermediatePath;
    int job = -1;        // its index in RunData::jobs
    // The stage that writes the intermediate file (the encoder; the concat
    // stage for WAV, which writes the output itself); -1 when nothing was built.
    int writerStage = -1;
    // The rename stage that gives the intermediate file its final name under
    // the existing-file policy. It is not in the merge slot: the merge runner
    // adds it once the intermediate file has been checked, so only a verified
    // merge ever takes the final name (or replaces a file there).
    EncoderStage publishStage;
};

// BuildMergeJob: the output path by the existing-file policy, its folder,
// then the merge slot's stages: "Merging to wav" (ffmpeg's concat), the
// codec's encoder writing the intermediate file (none for WAV: the concat
// writes it), and with "Write these tags to merged file", "Copy tags from
// source" and the tag tool present, the tag tool over "mergetag.txt". The
// rename list is written and the rename stage kept in the result. Every
// stage's file index is "-1", its source the chosen name, its job the merged
// output's record (added to the run's expected outputs).
MergeJobResult BuildMergeJob(const MergeJobInput &input, TEncoder &mergeSlot, RunData &run,
                             LogWriter *log);
