#pragma once

#include "cd/CdTracks.h"

#include <QString>
#include <QStringList>
#include <QVector>

struct GeneralSettings;
struct DiscLookupOutcome;
class LogWriter;
class ReleaseChooser;

// The track records of a read disc, built from what the disc lookup found:
// the rows of its record (as many as the smaller of the disc's track count
// and the record's titles), or the "Unknown" rows without one; the
// downloaded cover, when there is one, in every record.
struct DiscTrackRecords {
    QVector<TTrackInfo> tracks;
    bool fromRecord = false;
    QString source;    // the service that gave the record, empty without one
    QString coverPath; // the cover every record carries, empty when none
    // A cover download that failed, with the text of its error box.
    bool coverFailed = false;
    QString coverErrorMessage;
    // Without a record: why the lookup failed (one line per service that
    // could not be asked), empty when it only found nothing.
    QString lookupFailure;
};
DiscTrackRecords TrackRecordsFromLookup(const DiscToc &toc, const DiscLookupOutcome &outcome,
                                        const QString &tempFolder);

// Looks the disc up (MusicBrainz and/or CDDB by the settings, then the
// cover), running a local event loop meanwhile so a window keeps
// repainting; every request is bounded by the settings' time limit. Several
// releases go to the chooser, or without one the first is taken. The
// lookup's lines go to the main log.
DiscTrackRecords BuildDiscTrackRecords(const DiscToc &toc, const GeneralSettings &settings,
                                       const QString &tempFolder, LogWriter *log,
                                       ReleaseChooser *chooser = nullptr);
