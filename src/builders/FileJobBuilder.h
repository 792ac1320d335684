#pragma once

#include "app/GeneralSettings.h"
#include "app/ToolTable.h"
#include "builders/CodecSettings.h"
#include "builders/CustomOptions.h"
#include "builders/DecodeStage.h"
#include "builders/EffectsSettings.h"
#include "builders/Artwork.h"
#include "builders/FinishingStages.h"
#include "builders/GuidNames.h"
#include "builders/OutputNaming.h"
#include "engine/RunInterfaces.h"
#include "intake/FileListEntry.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class LogWriter;

// Everything the file builders read, as values taken when Start is pressed.
struct FileJobSettings {
    RunMethod method = RunMethod::EncodeAudio;
    TEncoderType codec = etWAV;
    // The general settings as the tag and artwork stages read them; the
    // values below are taken from them (and from the main window) by from().
    GeneralSettings general;
    QString tempFolder;           // without a trailing "/"
    bool dontUseTrimming = false; // DontTrimBtn
    OutputNamingSettings naming;
    CodecSettings codecSettings;
    CustomOptions customOptions;
    DecodeOptions decode; // follows the codec settings (DecodeOptionsFor)
    EffectsSettings effects;
    ReplayGainSettings replayGain;
    ToolTable tools;
    // A dry run: the jobs are built but no output folder is made and no
    // artwork is extracted.
    bool writesNothing = false;

    // The values of the general settings, the main window's output folder,
    // codec and method, the codec settings with the custom options, the
    // effects window and the custom-tag window.
    static FileJobSettings from(const GeneralSettings &general, const QString &outputFolder,
                                bool sameAsSource, TEncoderType codec, RunMethod method,
                                const CodecSettings &codecSettings,
                                const CustomOptions &customOptions,
                                const EffectsSettings &effects, const NamingTagWindow &customTags,
                                const ToolTable &tools);

    // What the tag stage reads.
    TagSettings tagSettings() const;
};

// The name of an entry in the progress list: the source's file name; for a
// cue track its number, performer, album and title joined with " - ".
QString EntryDisplayName(const FileListEntry &entry);

// "file '<path>'", a line of the merge list; a quote in the path is written
// as the concat list's escape '\''.
QString MergeListLine(const QString &wavPath);

// "Encode Audio" and "Copy Audio": the job of one entry (BuildFileJob).
class FileJobBuilder : public JobBuilder
{
public:
    FileJobBuilder(const FileJobSettings &settings, const QVector<FileListEntry> &entries,
                   LogWriter *log);

    int entryCount() const override { return int(m_entries.size()); }
    void buildJob(int entryIndex, int slotNumber, TEncoder &slot, RunData &run) override;

    // Entries that still come in (batch mode builds while its sources are
    // added): they are taken as the list takes them, in order, and the
    // builder is told when the list is whole.
    void appendEntries(const QVector<FileListEntry> &entries) { m_entries += entries; }
    void setEntriesComplete(bool complete) { m_entriesComplete = complete; }
    bool entriesComplete() const override { return m_entriesComplete; }
    // While entries still come in, a job whose output name is an existing
    // file other than a source already in the list waits: the file may be
    // the source of a later entry, which gives the output an index (and a
    // log line). "Skip it" skips such an output whatever the file is.
    bool readyToBuild(int entryIndex) override;

    // Appends the entry's stages to the slot's command list, or none when the
    // entry is skipped.
    void BuildFileJob(int entryIndex, TEncoder &slot, RunData &run);

private:
    struct Job; // the values of the job being built
    void appendEncodeChain(Job &job, RunData &run);
    void appendDecodeStage(Job &job, bool effects);
    void appendCodecStages(Job &job);
    void appendTagToolStage(Job &job);
    void appendCopyStage(Job &job, RunData &run);
    void appendFinishingStages(Job &job, RunData &run);
    qint64 expectedLengthMs(const Job &job) const;
    bool changesSpeed() const;
    bool keepsEverySample(const Job &job) const;
    QString exactSamplesReference(const Job &job) const;
    void createOutputFolder(const QString &folder);
    void writeMain(const QString &line);
    // The main log's line for an entry that gives no job, also told to the
    // left-out notice.
    void leaveOut(const QString &line, bool byPolicy = false);
    QString claimOf(const QString &path);
    bool existedBeforeRun(const QString &path) const;
    void readSourceFiles();
    QString plannedOutputPath(int entryIndex, const FileListEntry &entry, const QString &extension);
    void reserve(const QString &finalPath, const QStringList &companionExtensions);

    FileJobSettings m_settings;
    TagSettings m_tagSettings; // m_settings.tagSettings(), taken once
    ArtworkPlacer m_artwork;   // pictures beside the outputs
    QVector<FileListEntry> m_entries;
    bool m_entriesComplete = true;
    LogWriter *m_log = nullptr;
    // The final paths (and companions) of the jobs built so far, each with
    // whether a file had that name when it was taken: when jobs are built
    // beside the running slots, an earlier job may have written its output
    // before a later job with the same name is built.
    QHash<QString, bool> m_reserved;
    // The files of the run's sources (device, inode), read once each, and
    // the number of entries read.
    QSet<QPair<quint64, quint64>> m_sourceFiles;
    int m_sourcesRead = 0;
    // The output path readyToBuild worked out for an entry, kept for its build.
    int m_plannedEntry = -1;
    QString m_plannedPath;
};

// "Merge Audio": the preparation of one entry (BuildMergePart) and the merge
// list the merge slot joins. The concat demuxer joins the pieces byte for
// byte, so every piece is decoded to the format of the first one (its sample
// rate, channel count and PCM sample format, after the decoder options):
// pieces of another format are converted and the log says so.
class MergePartBuilder : public JobBuilder
{
public:
    MergePartBuilder(const FileJobSettings &settings, const QVector<FileListEntry> &entries,
                     LogWriter *log = nullptr);

    int entryCount() const override { return int(m_entries.size()); }
    void buildJob(int entryIndex, int slotNumber, TEncoder &slot, RunData &run) override;
    void BuildMergePart(int entryIndex, TEncoder &slot, RunData &run);

    const FileJobSettings &settings() const { return m_settings; }
    const QVector<FileListEntry> &entries() const { return m_entries; }
    // The prepared WAVs in list order, one MergeListLine each.
    const QStringList &mergeList() const { return m_mergeList; }
    void clearMergeList();
    // The length the merged output must hold in milliseconds (the pieces'
    // lengths added up); -1 when a speed change makes its own length.
    qint64 mergedLengthMs() const;

private:
    // What a decode gives: sample rate (0 when unknown), channels, PCM switch.
    struct PieceFormat {
        int rate = 0;
        int channels = 0;
        QString pcm;
    };
    PieceFormat decodedFormat(const SourceFacts &facts, const QString &pcmSwitch) const;
    void matchFirstPiece(const FileListEntry &entry, const SourceFacts &facts,
                         DecodeRequest &decode);
    void writeMain(const QString &line);
    void leaveOut(const QString &line);

    FileJobSettings m_settings;
    QVector<FileListEntry> m_entries;
    LogWriter *m_log = nullptr;
    QStringList m_mergeList;
    qint64 m_mergedMs = 0;
    bool m_haveFirst = false;
    PieceFormat m_first;
};

// The lossyWAV pre-stage of a job when the codec takes it: appended to the
// stages, its output becomes the current WAV and joins the temporary files.
void AppendLossyWavStage(const FileJobSettings &settings, const JobValues &job,
                         QVector<EncoderStage> &stages, QString &currentWav, QString &tempFiles);
