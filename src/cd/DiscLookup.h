#pragma once

#include "app/GeneralSettings.h"
#include "cd/CddbReply.h"
#include "cd/DiscToc.h"
#include "cd/MusicBrainzReply.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class TCDDBInfo;
class MusicBrainzClient;
class CoverArtDownload;
class TArtworkDownloader;
struct CddbLookupResult;
struct MusicBrainzLookupResult;
struct CoverArtResult;

// What core asks a person when several MusicBrainz releases hold the disc.
// The window answers with a list to pick from; batch mode has no chooser
// and takes the first.
class ReleaseChooser
{
public:
    virtual ~ReleaseChooser() = default;
    // The index of the release to use, or -1 when none of them is the disc.
    virtual int chooseRelease(const QVector<MusicBrainzRelease> &releases) = 0;
};

// Everything a disc lookup yields for the CD tab and for batch ripping.
struct DiscLookupOutcome {
    // The disc record, filled the same way whichever service gave it; only
    // meaningful when hasRecord (then it holds at least one track title).
    bool hasRecord = false;
    TCDDBAlbum album;
    QString source;           // "MusicBrainz", "CDDB", or empty without a record
    QString cddbDiscId;       // the CDDB ID of the disc
    QString musicBrainzDiscId;
    // The releases MusicBrainz found for the disc (empty when it was not
    // asked or found none) and the one taken (-1 for none).
    QVector<MusicBrainzRelease> releases;
    int chosenRelease = -1;
    int cddbCode = 0; // the CDDB query's result code, 0 when CDDB was not asked
    // The downloaded cover for every track record; empty when there is none.
    QString coverPath;
    // A cover download that failed: its code and the error box's text
    // ("Cover art downloader error code: " ...). Failures that need no box
    // (no cover exists, no API key) only leave a log line.
    bool coverFailed = false;
    int coverErrorCode = 0;
    QString coverErrorMessage;
    QStringList log; // what happened, one line per step
    // The log lines of the services that could not be asked (no connection,
    // no reply in time, an error reply); a service that answered "not
    // found" is no failure.
    QStringList failures;
};
Q_DECLARE_METATYPE(DiscLookupOutcome)

// The one disc lookup the CD tab's ReadDisc and batch ripping call. By the
// "Disc lookup" setting it asks MusicBrainz, CDDB, or MusicBrainz and then
// CDDB when MusicBrainz has nothing (or the person declines every release);
// with several releases it asks the chooser, or takes the first and says so
// in the log. Then, when "Download album cover" is on, it fetches the cover
// into CoverFile (deleted first): the release's front cover from the Cover
// Art Archive, or, for a CDDB record, without a record, or for a release
// without a front cover there, the album.getinfo cover service (only with
// an API key). Every request is asynchronous and bounded in time;
// finished() ends every start() unless cancel() or the next start() comes
// first.
class DiscLookup : public QObject
{
    Q_OBJECT
public:
    explicit DiscLookup(QObject *parent = nullptr);
    ~DiscLookup() override;

    ReleaseChooser *Chooser = nullptr; // not owned; none means take the first
    // Where the cover is saved; none is fetched while it is empty.
    QString CoverFile;

    // folder + "/cdcover.jpg": the cover's place in a run's own folder.
    static QString CoverFileIn(const QString &folder);

    void start(const DiscToc &toc, const GeneralSettings &settings);
    void cancel();
    bool isBusy() const { return m_step != Step::Idle; }

    // Runs a lookup and returns its outcome, running a local event loop
    // meanwhile (the window keeps repainting; user input waits).
    DiscLookupOutcome lookupAndWait(const DiscToc &toc, const GeneralSettings &settings);

Q_SIGNALS:
    void finished(const DiscLookupOutcome &outcome);

private:
    enum class Step { Idle, MusicBrainz, Cddb, CoverArt, Artwork };
    void askCddb();
    void onMusicBrainz(const MusicBrainzLookupResult &result);
    void onCddb(const CddbLookupResult &result);
    void fetchCover();
    void fetchArtwork();
    void onCoverArt(const CoverArtResult &result);
    void onArtwork();
    void coverFailed(int code, const QString &text);
    void done();

    TCDDBInfo *m_cddb;
    MusicBrainzClient *m_musicBrainz;
    CoverArtDownload *m_coverArt;
    QPointer<TArtworkDownloader> m_artwork;
    Step m_step = Step::Idle;
    int m_generation = 0; // cancel() and start() invalidate what is still queued
    DiscToc m_toc;
    GeneralSettings m_settings;
    DiscLookupOutcome m_outcome;
};
