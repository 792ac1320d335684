#include "cd/CdTrackRecords.h"

#include "app/GeneralSettings.h"
#include "app/LogWriter.h"
#include "cd/CdTracks.h"
#include "cd/DiscLookup.h"

#include <QDir>
#include <QFileInfo>

DiscTrackRecords TrackRecordsFromLookup(const DiscToc &toc, const DiscLookupOutcome &outcome,
                                        const QString &tempFolder)
{
    DiscTrackRecords records;
    if (outcome.hasRecord) {
        records.tracks = TrackRecordsFromAlbum(toc, outcome.album, tempFolder);
        records.fromRecord = !records.tracks.isEmpty();
    }
    if (records.fromRecord)
        records.source = outcome.source;
    else
        records.tracks = TrackRecordsWithoutLookup(toc, tempFolder);
    if (!records.fromRecord)
        records.lookupFailure = outcome.failures.join(QLatin1Char('\n'));
    // A cover only stands for a disc that has rows to carry it.
    if (!records.tracks.isEmpty() && !outcome.coverPath.isEmpty()) {
        records.coverPath = outcome.coverPath;
        for (TTrackInfo &t : records.tracks)
            t.CoverPath = outcome.coverPath;
    }
    records.coverFailed = outcome.coverFailed && !records.tracks.isEmpty();
    if (records.coverFailed)
        records.coverErrorMessage = outcome.coverErrorMessage;
    return records;
}

DiscTrackRecords BuildDiscTrackRecords(const DiscToc &toc, const GeneralSettings &settings,
                                       const QString &tempFolder, LogWriter *log,
                                       ReleaseChooser *chooser)
{
    DiscLookup lookup;
    lookup.Chooser = chooser;
    // The cover lives with the rip's WAVs in the run's own folder, which a
    // run's start does not clean; never under a fixed name in a shared one.
    const QString ripStage = RipStageFolder(tempFolder);
    if (!tempFolder.isEmpty() && (QFileInfo(ripStage).isDir() || QDir().mkdir(ripStage)))
        lookup.CoverFile = DiscLookup::CoverFileIn(ripStage);
    const DiscLookupOutcome outcome = lookup.lookupAndWait(toc, settings);
    if (log) {
        for (const QString &line : outcome.log)
            if (!line.isEmpty())
                log->writeLog(LogChannel::Main, line);
    }
    return TrackRecordsFromLookup(toc, outcome, tempFolder);
}
