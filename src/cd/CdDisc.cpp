#include "cd/CdDisc.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/mmc_ll_cmds.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include <cstring>

#include <sys/stat.h>

namespace {

// libcdio and paranoia talk on stderr by default; their messages are kept
// (per thread) and used as the reason of a failure instead.
thread_local QString t_lastCdioMessage;

void quietLogHandler(cdio_log_level_t level, const char message[])
{
    if (level >= CDIO_LOG_WARN)
        t_lastCdioMessage = QString::fromLocal8Bit(message).trimmed();
}

void installQuietLog()
{
    static const bool installed = [] {
        cdio_log_set_handler(quietLogHandler);
        return true;
    }();
    Q_UNUSED(installed);
}

struct CdioDeleter {
    void operator()(CdIo_t *p) const
    {
        if (p)
            cdio_destroy(p);
    }
};
using CdioPtr = std::unique_ptr<CdIo_t, CdioDeleter>;

// An opened disc: the libcdio handle and, for a TOC image, the copy of the
// TOC file it was opened from (kept while the handle lives).
struct OpenedDisc {
    CdioPtr cdio;
    std::unique_ptr<QTemporaryFile> tocCopy;
    std::unique_ptr<QTemporaryDir> cueFolder;
    explicit operator bool() const { return bool(cdio); }
};

bool isBlockDevice(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISBLK(st.st_mode);
}

// libcdio's cdrdao driver takes a TOC file's data file names relative to
// the process's working folder; a copy whose names are made absolute
// (relative to the TOC file's own folder) reads wherever the program runs.
std::unique_ptr<QTemporaryFile> absoluteTocCopy(const QString &toc)
{
    QFile file(toc);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QString text = QString::fromUtf8(file.read(4 * 1024 * 1024));
    const QString folder = QFileInfo(toc).absolutePath();
    static const QRegularExpression name(
        QStringLiteral("\\b(FILE|AUDIOFILE|DATAFILE)(\\s+)\"([^\"]*)\""));
    QString result;
    int at = 0;
    for (auto it = name.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString path = m.captured(3);
        if (!path.startsWith(QLatin1Char('/')))
            path = folder + QLatin1Char('/') + path;
        result += text.mid(at, m.capturedStart() - at) + m.captured(1) + m.captured(2) +
                  QLatin1Char('"') + path + QLatin1Char('"');
        at = m.capturedEnd();
    }
    result += text.mid(at);
    auto copy = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                 QStringLiteral("/sonicmill-XXXXXX.toc"));
    if (!copy->open() || copy->write(result.toUtf8()) < 0 || !copy->flush())
        return nullptr;
    return copy;
}

driver_id_t driverOf(CdSourceKind kind)
{
    switch (kind) {
    case CdSourceKind::CueImage:
        return DRIVER_BINCUE;
    case CdSourceKind::TocImage:
        return DRIVER_CDRDAO;
    case CdSourceKind::Drive:
        break;
    }
    return DRIVER_DEVICE;
}

// The FILE lines of a cue sheet: how many there are and the data file the
// first one names, relative to the sheet's folder.
struct CueFiles {
    bool readable = false;
    int count = 0;
    QString dataFile;
};

CueFiles cueFiles(const QString &cue)
{
    CueFiles files;
    QFile file(cue);
    if (!file.open(QIODevice::ReadOnly))
        return files;
    files.readable = true;
    // A cue sheet is small; a huge file in its place is not one.
    const QString text = QString::fromUtf8(file.read(1024 * 1024));
    static const QRegularExpression fileLine(
        QStringLiteral("^\\s*FILE\\s+(?:\"([^\"]*)\"|(\\S+))"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    for (auto it = fileLine.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (files.count++ > 0)
            continue;
        const QString name = m.captured(1).isNull() ? m.captured(2) : m.captured(1);
        files.dataFile = QFileInfo(name).isAbsolute()
                             ? name
                             : QFileInfo(cue).absolutePath() + QLatin1Char('/') + name;
    }
    return files;
}

QString cueDataFile(const QString &cue)
{
    return cueFiles(cue).dataFile;
}

// libcdio's BIN/CUE driver reads the cue sheet's base name + ".bin", whatever
// its FILE line names. A sheet naming another file opens through a folder of
// its own holding the sheet as "disc.cue" and a link "disc.bin" to the file
// the sheet names.
std::unique_ptr<QTemporaryDir> cueWithItsDataFile(const QString &cue, QString *path)
{
    const QString data = cueDataFile(cue);
    const QFileInfo info(cue);
    if (QFileInfo(data).absoluteFilePath() ==
        info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".bin")) {
        *path = cue;
        return nullptr;
    }
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/sonicmill-cue-XXXXXX"));
    QFile sheet(cue);
    if (!dir->isValid() || !sheet.open(QIODevice::ReadOnly))
        return nullptr;
    QString text = QString::fromUtf8(sheet.read(1024 * 1024));
    static const QRegularExpression fileLine(
        QStringLiteral("^(\\s*FILE\\s+)(?:\"[^\"]*\"|\\S+)"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    text.replace(fileLine, QStringLiteral("\\1\"disc.bin\""));
    QFile copy(dir->filePath(QStringLiteral("disc.cue")));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(text.toUtf8()) < 0 || !copy.flush() ||
        !QFile::link(QFileInfo(data).absoluteFilePath(), dir->filePath(QStringLiteral("disc.bin"))))
        return nullptr;
    *path = copy.fileName();
    return dir;
}

// libcdio's cdrdao driver ends the last track at its START (INDEX 01) plus
// the FILE line's length, though that length counts the pre-gap before
// START too: a last track with a pre-gap would run past its data. The
// lead-out is brought back by that pre-gap.
void correctTocLeadOut(const QString &tocFile, DiscToc *toc)
{
    QFile file(tocFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.read(4 * 1024 * 1024));
    const int lastTrack = text.lastIndexOf(QRegularExpression(QStringLiteral("^\\s*TRACK\\s"),
                                                              QRegularExpression::MultilineOption));
    if (lastTrack < 0)
        return;
    static const QRegularExpression start(
        QStringLiteral("^\\s*START\\s+(\\d+):(\\d+):(\\d+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = start.match(text, lastTrack);
    if (!m.hasMatch())
        return;
    const int pregap = (m.captured(1).toInt() * 60 + m.captured(2).toInt()) * 75 + m.captured(3).toInt();
    if (toc->leadOut - pregap > toc->trackStarts.last())
        toc->leadOut -= pregap;
}

// Whether the drive holds a disc of several sessions (an enhanced CD): the
// last session starts after sector 0. Images are one session.
bool hasSecondSession(CdIo_t *cdio)
{
    lsn_t last = 0;
    return cdio_get_last_session(cdio, &last) == DRIVER_OP_SUCCESS && last > 0;
}

OpenedDisc openCdio(const QString &source, QString *error)
{
    installQuietLog();
    const CdSourceKind kind = CdSourceKindOf(source);
    if (!QFileInfo::exists(source)) {
        *error = kind == CdSourceKind::Drive
                     ? QStringLiteral("The drive is not ready")
                     : QString(QStringLiteral("Cannot find the disc image ") + source);
        return {};
    }
    const QString refusal = CheckDiscImage(source);
    if (!refusal.isEmpty()) {
        *error = refusal;
        return {};
    }
    if (kind == CdSourceKind::Drive && !isBlockDevice(source)) {
        *error = source + QStringLiteral(" is not a CD drive");
        return {};
    }
    OpenedDisc opened;
    QString path = source;
    if (kind == CdSourceKind::TocImage) {
        opened.tocCopy = absoluteTocCopy(source);
        if (!opened.tocCopy) {
            *error = QStringLiteral("Cannot read the disc image ") + source;
            return {};
        }
        path = opened.tocCopy->fileName();
    } else if (kind == CdSourceKind::CueImage) {
        opened.cueFolder = cueWithItsDataFile(source, &path);
        if (path.isEmpty()) {
            *error = QStringLiteral("Cannot read the disc image ") + source;
            return {};
        }
    }
    t_lastCdioMessage.clear();
    opened.cdio.reset(cdio_open(QFile::encodeName(path).constData(), driverOf(kind)));
    if (!opened.cdio) {
        const QString detail = t_lastCdioMessage.isEmpty()
                                   ? QString()
                                   : QString(QStringLiteral(": ") + t_lastCdioMessage);
        *error = kind == CdSourceKind::Drive
                     ? QString(source + QStringLiteral(" is not a CD drive"))
                     : QString(QStringLiteral("Cannot read the disc image ") + source + detail);
        return {};
    }
    return opened;
}

bool readToc(CdIo_t *cdio, bool image, DiscToc *toc, QString *error)
{
    const track_t count = cdio_get_num_tracks(cdio);
    const track_t first = cdio_get_first_track_num(cdio);
    if (count == CDIO_INVALID_TRACK || count == 0 || first == CDIO_INVALID_TRACK) {
        *error = image ? QStringLiteral("The disc image holds no tracks")
                       : QStringLiteral("The drive is not ready");
        return false;
    }
    DiscToc result;
    result.firstTrack = first;
    for (int i = 0; i < count; ++i) {
        const track_t track = track_t(first + i);
        const lsn_t start = cdio_get_track_lsn(cdio, track);
        result.trackStarts.append(int(start));
        result.dataTracks.append(cdio_get_track_format(cdio, track) != TRACK_FORMAT_AUDIO);
    }
    result.leadOut = int(cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK));
    result.multiSession = !image && hasSecondSession(cdio);
    if (!result.isValid()) {
        *error = QStringLiteral("The disc's table of contents cannot be read");
        return false;
    }
    *toc = result;
    return true;
}

// paranoia's callback has no user data: the reads of one source run on one
// thread, so the thread's counters serve.
thread_local int t_skips = 0;
thread_local int t_readErrors = 0;

void paranoiaCallback(long, paranoia_cb_mode_t mode)
{
    if (mode == PARANOIA_CB_SKIP)
        ++t_skips;
    else if (mode == PARANOIA_CB_READERR)
        ++t_readErrors;
}

} // namespace

CdSourceKind CdSourceKindOf(const QString &source)
{
    if (source.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive))
        return CdSourceKind::CueImage;
    if (source.endsWith(QLatin1String(".toc"), Qt::CaseInsensitive))
        return CdSourceKind::TocImage;
    return CdSourceKind::Drive;
}

bool IsDiscImage(const QString &source)
{
    return CdSourceKindOf(source) != CdSourceKind::Drive;
}

QStringList ListCdDrives()
{
    installQuietLog();
    QStringList drives;
    char **list = cdio_get_devices(DRIVER_DEVICE);
    if (!list)
        return drives;
    for (char **p = list; *p; ++p)
        drives.append(QString::fromLocal8Bit(*p));
    cdio_free_device_list(list);
    return drives;
}

QString CheckDiscImage(const QString &source)
{
    if (CdSourceKindOf(source) != CdSourceKind::CueImage)
        return QString();
    const CueFiles files = cueFiles(source);
    if (!files.readable)
        return QStringLiteral("Cannot read the disc image ") + source;
    if (files.count == 0)
        return QStringLiteral("The disc image ") + source + QStringLiteral(" names no data file");
    if (files.count > 1)
        return QStringLiteral("The disc image ") + source +
               QStringLiteral(" has several FILE lines; only a cue sheet with one data file can "
                              "be read");
    const QString data = files.dataFile;
    if (!QFileInfo(data).isFile())
        return QStringLiteral("Cannot find the disc image's data file ") + data;
    // libcdio takes the last track's end from the file's size and drops a
    // partial sector: a file cut short would read as a shorter disc.
    if (QFileInfo(data).size() % CdSectorBytes != 0)
        return QStringLiteral("The disc image's data file ") + data +
               QStringLiteral(" is not a whole number of sectors: it is truncated");
    return QString();
}

CdTocResult ReadCdToc(const QString &source)
{
    CdTocResult result;
    const OpenedDisc disc = openCdio(source, &result.error);
    if (!disc)
        return result;
    result.ok = readToc(disc.cdio.get(), IsDiscImage(source), &result.toc, &result.error);
    if (result.ok && CdSourceKindOf(source) == CdSourceKind::TocImage)
        correctTocLeadOut(source, &result.toc);
    if (result.ok && IsDiscImage(source)) {
        // An image's data file must hold every sector its table names.
        const QString data = CdSourceKindOf(source) == CdSourceKind::CueImage
                                 ? cueDataFile(source)
                                 : QString();
        if (!data.isEmpty() && QFileInfo(data).size() < qint64(result.toc.leadOut) * CdSectorBytes) {
            result.ok = false;
            result.error = QStringLiteral("The disc image's data file is shorter than its table of "
                                          "contents: ") + data;
        }
    }
    return result;
}

namespace {
// Runs work on a thread of its own while a local event loop runs; what it
// gives, or nothing when it has not ended after timeoutMs (the thread then
// ends on its own later).
template <typename Result, typename Work>
std::optional<Result> runBounded(Work work, int timeoutMs)
{
    struct Shared {
        std::atomic<bool> done{false};
        Result result;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, work] {
        shared->result = work();
        shared->done = true;
    }).detach();
    QElapsedTimer clock;
    clock.start();
    while (!shared->done && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!shared->done)
        return std::nullopt;
    return shared->result;
}
} // namespace

CdTocResult ReadCdTocBounded(const QString &source, int timeoutMs)
{
    const std::optional<CdTocResult> result =
        runBounded<CdTocResult>([source] { return ReadCdToc(source); }, timeoutMs);
    if (!result) {
        CdTocResult late;
        late.error = QStringLiteral("The drive did not answer");
        return late;
    }
    return *result;
}

bool EjectCdTray(const QString &source, QString *error)
{
    installQuietLog();
    if (IsDiscImage(source))
        return false;
    const driver_return_code_t rc = cdio_eject_media_drive(QFile::encodeName(source).constData());
    if (rc != DRIVER_OP_SUCCESS && error)
        *error = QString::fromLatin1(cdio_driver_errmsg(rc));
    return rc == DRIVER_OP_SUCCESS;
}

bool CloseCdTray(const QString &source, QString *error)
{
    installQuietLog();
    if (IsDiscImage(source))
        return false;
    driver_id_t driver = DRIVER_DEVICE;
    const driver_return_code_t rc = cdio_close_tray(QFile::encodeName(source).constData(), &driver);
    if (rc != DRIVER_OP_SUCCESS && error)
        *error = QString::fromLatin1(cdio_driver_errmsg(rc));
    return rc == DRIVER_OP_SUCCESS;
}

CdReadMode CdReadModeFor(bool paranoid, bool jitter)
{
    if (paranoid)
        return CdReadMode::Full;
    return jitter ? CdReadMode::Jitter : CdReadMode::Plain;
}

// --- CdAudioSource ---

struct CdAudioSource::Private {
    CdioPtr cdio;
    std::unique_ptr<QTemporaryFile> tocCopy;
    std::unique_ptr<QTemporaryDir> cueFolder;
    DiscToc toc;
    bool drive = false;
    bool locked = false;
    CdReadMode mode = CdReadMode::Plain;
    int next = 0; // the next sector of a plain read
    cdrom_drive_t *cdda = nullptr;
    cdrom_paranoia_t *paranoia = nullptr;

    void closeParanoia()
    {
        if (paranoia)
            cdio_paranoia_free(paranoia);
        paranoia = nullptr;
        if (cdda)
            cdio_cddap_close_no_free_cdio(cdda);
        cdda = nullptr;
    }
};

CdAudioSource::CdAudioSource() : d(std::make_unique<Private>()) {}

CdAudioSource::~CdAudioSource()
{
    lockTray(false);
    d->closeParanoia();
}

std::unique_ptr<CdAudioSource> CdAudioSource::open(const QString &source, QString *error)
{
    OpenedDisc disc = openCdio(source, error);
    if (!disc)
        return nullptr;
    std::unique_ptr<CdAudioSource> result(new CdAudioSource);
    if (!readToc(disc.cdio.get(), IsDiscImage(source), &result->d->toc, error))
        return nullptr;
    if (CdSourceKindOf(source) == CdSourceKind::TocImage)
        correctTocLeadOut(source, &result->d->toc);
    result->d->cdio = std::move(disc.cdio);
    result->d->tocCopy = std::move(disc.tocCopy);
    result->d->cueFolder = std::move(disc.cueFolder);
    result->d->drive = !IsDiscImage(source);
    return result;
}

const DiscToc &CdAudioSource::toc() const
{
    return d->toc;
}

bool CdAudioSource::isDrive() const
{
    return d->drive;
}

void CdAudioSource::lockTray(bool lock)
{
    if (!d->drive || !d->cdio || d->locked == lock)
        return;
    mmc_prevent_allow_medium_removal(d->cdio.get(), false, lock, 0);
    d->locked = lock;
}

bool CdAudioSource::beginRead(int lsn, CdReadMode mode, QString *error)
{
    d->closeParanoia();
    d->mode = mode;
    d->next = lsn;
    if (mode == CdReadMode::Plain)
        return true;
    t_lastCdioMessage.clear();
    char *messages = nullptr;
    d->cdda = cdio_cddap_identify_cdio(d->cdio.get(), CDDA_MESSAGE_FORGETIT, &messages);
    if (messages)
        cdio_cddap_free_messages(messages);
    // The samples are little-endian: a disc image holds them as written and
    // MMC drives deliver them so. Told, paranoia does not guess the order
    // from the audio (a guess that swaps whole rips of some discs).
    if (d->cdda)
        d->cdda->bigendianp = 0;
    if (!d->cdda || cdio_cddap_open(d->cdda) != 0) {
        *error = QStringLiteral("The drive is not ready");
        d->closeParanoia();
        return false;
    }
    // paranoia reads ahead up to the lead-out of the table it read when
    // opened: it gets this table's, with the corrections made to libcdio's.
    if (d->cdda->tracks > 0 && d->cdda->tracks < MAXTRK)
        d->cdda->disc_toc[d->cdda->tracks].dwStartSector = d->toc.leadOut;
    d->paranoia = cdio_paranoia_init(d->cdda);
    if (!d->paranoia) {
        *error = QStringLiteral("The drive is not ready");
        d->closeParanoia();
        return false;
    }
    const int flags = mode == CdReadMode::Full
                          ? (PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP)
                          : (PARANOIA_MODE_VERIFY | PARANOIA_MODE_OVERLAP);
    cdio_paranoia_modeset(d->paranoia, flags);
    cdio_paranoia_seek(d->paranoia, lsn, SEEK_SET);
    t_skips = 0;
    t_readErrors = 0;
    return true;
}

bool CdAudioSource::readNext(char *sector, QString *error)
{
    const int lsn = d->next++;
    if (d->mode == CdReadMode::Plain) {
        // A few retries before a sector counts as unreadable.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (cdio_read_audio_sectors(d->cdio.get(), sector, lsn, 1) == DRIVER_OP_SUCCESS)
                return true;
        }
        *error = QStringLiteral("Read error at sector ") + QString::number(lsn);
        return false;
    }
    const int skipsBefore = t_skips;
    int16_t *data = cdio_paranoia_read_limited(d->paranoia, paranoiaCallback, 20);
    if (!data || t_skips != skipsBefore) {
        *error = QStringLiteral("Read error at sector ") + QString::number(lsn);
        return false;
    }
    std::memcpy(sector, data, CdSectorBytes);
    return true;
}

// --- hidden track one audio ---

QString HiddenTrackOne::text() const
{
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("Hidden track one audio: ") + two(sectors / 75 / 60) + QLatin1Char(':') +
           two(sectors / 75 % 60) + QLatin1Char(':') + two(sectors % 75) + QStringLiteral(" (") +
           QString::number(sectors) + QStringLiteral(" sectors) before track 1");
}

HiddenTrackOne FindHiddenTrackOne(const QString &source, const DiscToc &toc)
{
    HiddenTrackOne hidden;
    if (!toc.isValid() || toc.isDataTrack(0) || toc.trackStarts.first() <= 0)
        return hidden;
    QString error;
    std::unique_ptr<CdAudioSource> disc = CdAudioSource::open(source, &error);
    if (!disc || !disc->beginRead(0, CdReadMode::Plain, &error))
        return hidden;
    const int sectors = toc.trackStarts.first();
    char sector[CdSectorBytes];
    for (int s = 0; s < sectors; ++s) {
        if (!disc->readNext(sector, &error))
            return HiddenTrackOne();
        if (!hidden.audible)
            hidden.audible = std::any_of(sector, sector + CdSectorBytes, [](char c) { return c != 0; });
        if (hidden.audible)
            break;
    }
    hidden.sectors = sectors;
    return hidden;
}

HiddenTrackOne FindHiddenTrackOneBounded(const QString &source, const DiscToc &toc, int timeoutMs)
{
    return runBounded<HiddenTrackOne>([source, toc] { return FindHiddenTrackOne(source, toc); },
                                      timeoutMs)
        .value_or(HiddenTrackOne());
}
