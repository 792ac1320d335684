#include "cd/DiscLookup.h"

#include "cd/CoverArtArchive.h"
#include "cd/MusicBrainzClient.h"
#include "cd/UnitArtworkDownloader.h"
#include "cd/UnitCddb.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

namespace
{
QString coverErrorText(int code, const QString &message)
{
    return QStringLiteral("Cover art downloader error code: ") + QString::number(code) +
           QLatin1Char('\n') + QStringLiteral("Error message: ") + message;
}
} // namespace

DiscLookup::DiscLookup(QObject *parent)
    : QObject(parent), m_cddb(new TCDDBInfo(this)), m_musicBrainz(new MusicBrainzClient(this)),
      m_coverArt(new CoverArtDownload(this))
{
    connect(m_musicBrainz, &MusicBrainzClient::finished, this, &DiscLookup::onMusicBrainz);
    connect(m_cddb, &TCDDBInfo::finished, this, &DiscLookup::onCddb);
    connect(m_coverArt, &CoverArtDownload::finished, this, &DiscLookup::onCoverArt);
}

DiscLookup::~DiscLookup() { cancel(); }

QString DiscLookup::CoverFileIn(const QString &folder)
{
    QString base = folder;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/cdcover.jpg");
}

void DiscLookup::start(const DiscToc &toc, const GeneralSettings &settings)
{
    cancel();
    m_toc = toc;
    m_settings = settings;
    m_outcome = DiscLookupOutcome();
    m_outcome.cddbDiscId = CddbDiscId(toc);
    // The cover of an earlier disc never stands for this one.
    if (!CoverFile.isEmpty() && QFileInfo::exists(CoverFile))
        QFile::remove(CoverFile);
    if (settings.discLookup == GeneralSettingsLists::LookupCddb) {
        askCddb();
        return;
    }
    m_step = Step::MusicBrainz;
    m_musicBrainz->applySettings(settings);
    m_musicBrainz->LookupDisc(toc);
}

void DiscLookup::cancel()
{
    ++m_generation;
    m_step = Step::Idle;
    m_musicBrainz->cancel();
    m_cddb->cancel();
    m_coverArt->cancel();
    if (m_artwork) {
        m_artwork->disconnect(this);
        m_artwork->deleteLater();
        m_artwork = nullptr;
    }
}

void DiscLookup::askCddb()
{
    m_step = Step::Cddb;
    m_cddb->applySettings(m_settings);
    m_cddb->LookupDisc(m_toc);
}

void DiscLookup::onMusicBrainz(const MusicBrainzLookupResult &result)
{
    if (m_step != Step::MusicBrainz)
        return;
    m_outcome.musicBrainzDiscId = result.discId;
    m_outcome.log << result.logText;
    if (result.outcome == MusicBrainzLookupResult::Failed)
        m_outcome.failures << result.logText;
    m_outcome.releases = result.releases;
    int chosen = -1;
    if (result.outcome == MusicBrainzLookupResult::Found && !result.releases.isEmpty()) {
        if (result.releases.size() == 1) {
            chosen = 0;
        } else if (Chooser) {
            const int generation = m_generation;
            const QPointer<DiscLookup> self(this);
            chosen = Chooser->chooseRelease(result.releases);
            if (!self || generation != m_generation)
                return; // deleted, cancelled or replaced while the person chose
            if (chosen < 0 || chosen >= result.releases.size()) {
                chosen = -1;
                m_outcome.log << QStringLiteral("MusicBrainz: none of the %1 releases was chosen")
                                     .arg(result.releases.size());
            }
        } else {
            chosen = 0;
            m_outcome.log << QStringLiteral("MusicBrainz: %1 releases hold this disc; the first "
                                            "is taken: %2")
                                 .arg(result.releases.size())
                                 .arg(result.releases.first().summary());
        }
    }
    if (chosen >= 0) {
        const MusicBrainzRelease &release = result.releases.at(chosen);
        m_outcome.chosenRelease = chosen;
        m_outcome.album = MusicBrainzAlbum(release);
        m_outcome.hasRecord = m_outcome.album.TrackCount > 0;
        m_outcome.source = QStringLiteral("MusicBrainz");
        m_outcome.log << QStringLiteral("MusicBrainz release: %1 [%2]")
                             .arg(release.summary(), release.id);
        fetchCover();
        return;
    }
    if (m_settings.discLookup == GeneralSettingsLists::LookupMusicBrainzThenCddb) {
        askCddb();
        return;
    }
    fetchCover();
}

void DiscLookup::onCddb(const CddbLookupResult &result)
{
    if (m_step != Step::Cddb)
        return;
    m_outcome.log << result.logText;
    m_outcome.cddbCode = result.code;
    // No server named is a lookup turned off, no failure.
    const bool asked = !m_settings.cddbServer.trimmed().isEmpty();
    if (asked && (result.code < 0 || result.code >= 400))
        m_outcome.failures << result.logText;
    const bool found = result.code == 200 || result.code == 210 || result.code == 211;
    if (found && result.hasRecord && result.album.TrackCount > 0) {
        m_outcome.album = result.album;
        m_outcome.hasRecord = true;
        m_outcome.source = QStringLiteral("CDDB");
    }
    fetchCover();
}

void DiscLookup::fetchCover()
{
    if (!m_settings.cdDownloadCover || m_toc.trackCount() < 1 || CoverFile.isEmpty()) {
        done();
        return;
    }
    if (m_outcome.source == QLatin1String("MusicBrainz")) {
        const MusicBrainzRelease &release = m_outcome.releases.at(m_outcome.chosenRelease);
        if (release.mayHaveFrontCover && !release.id.isEmpty()) {
            m_step = Step::CoverArt;
            m_coverArt->applySettings(m_settings);
            m_coverArt->OutputFile = CoverFile;
            m_coverArt->Start(release.id);
            return;
        }
        m_outcome.log << QStringLiteral("Cover Art Archive: the release has no front cover");
    }
    fetchArtwork();
}

void DiscLookup::onCoverArt(const CoverArtResult &result)
{
    if (m_step != Step::CoverArt)
        return;
    m_outcome.log << result.logText;
    switch (result.outcome) {
    case CoverArtResult::Saved:
        m_outcome.coverPath = CoverFile;
        done();
        return;
    case CoverArtResult::NoCover:
        fetchArtwork();
        return;
    case CoverArtResult::Failed:
        coverFailed(result.errorCode,
                    result.errorCode == TArtworkDownloader::ErrNoResponse
                        ? QStringLiteral("No response from ") + CoverArtDownload::ServiceName()
                        : QStringLiteral("Downloaded image is invalid"));
        done();
        return;
    }
}

void DiscLookup::fetchArtwork()
{
    TDownloadParams params;
    if (m_outcome.hasRecord) {
        params.Artist = m_outcome.album.DiscArtist;
        params.Album = m_outcome.album.AlbumTitle;
    }
    params.Resize = m_settings.resizeArtwork;
    params.Width = m_settings.artworkWidth.trimmed().toInt();
    params.Height = m_settings.artworkHeight.trimmed().toInt();
    m_step = Step::Artwork;
    m_artwork = new TArtworkDownloader(params, this);
    m_artwork->applySettings(m_settings);
    m_artwork->TimeoutSeconds = m_settings.cddbTimeoutSeconds;
    m_artwork->OutputFile = CoverFile;
    connect(m_artwork, &TArtworkDownloader::finished, this, &DiscLookup::onArtwork);
    m_artwork->Start();
}

void DiscLookup::onArtwork()
{
    TArtworkDownloader *artwork = m_artwork.data();
    if (m_step != Step::Artwork || !artwork)
        return;
    m_artwork = nullptr;
    artwork->deleteLater();
    m_outcome.log << artwork->LogText;
    if (artwork->State == TArtworkDownloader::StateFailed)
        coverFailed(artwork->ErrorCode, artwork->ErrorMessage());
    else if (!artwork->Skipped && QFileInfo::exists(CoverFile))
        m_outcome.coverPath = CoverFile;
    done();
}

void DiscLookup::coverFailed(int code, const QString &text)
{
    m_outcome.coverFailed = true;
    m_outcome.coverErrorCode = code;
    m_outcome.coverErrorMessage = coverErrorText(code, text);
}

void DiscLookup::done()
{
    m_step = Step::Idle;
    // Delivered from the event loop, also when no request was made.
    const DiscLookupOutcome outcome = m_outcome;
    const int generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, outcome, generation] {
            if (generation == m_generation)
                Q_EMIT finished(outcome);
        },
        Qt::QueuedConnection);
}

DiscLookupOutcome DiscLookup::lookupAndWait(const DiscToc &toc, const GeneralSettings &settings)
{
    QEventLoop loop;
    DiscLookupOutcome outcome;
    const QMetaObject::Connection connection =
        connect(this, &DiscLookup::finished, &loop, [&](const DiscLookupOutcome &o) {
            outcome = o;
            loop.quit();
        });
    start(toc, settings);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(connection);
    return outcome;
}
