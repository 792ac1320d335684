#include "extras/UnitPlayer.h"

#include "common/TextHelpers.h"
#include "extras/MpvLibrary.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

// How long Play waits for the library to open a file before it lets the
// timer find out what became of it.
constexpr double OpenTimeoutSeconds = 10.0;

// The library's functions; only called once a player has loaded them.
const MpvApi &lib()
{
    return *LoadMpv();
}

struct MpvDeleter {
    void operator()(mpv_handle *handle) const { lib().terminateDestroy(handle); }
};

QString mpvErrorText(int code)
{
    return QString::fromUtf8(lib().errorString(code));
}

} // namespace

struct TPlayer::Backend {
    std::unique_ptr<mpv_handle, MpvDeleter> mpv;
    // The playlist entry of the stream Play started; -1 before its start.
    int64_t entry = -1;
    bool waitingForStart = false;
    bool streamActive = false;
    // The end of the current stream, once noticed: its error (0 for a plain end).
    bool ended = false;
    int endError = 0;

    bool setString(const char *name, const QString &value)
    {
        return lib().setPropertyString(mpv.get(), name, value.toUtf8().constData()) >= 0;
    }
    bool flag(const char *name)
    {
        int value = 0;
        return lib().getProperty(mpv.get(), name, MPV_FORMAT_FLAG, &value) >= 0 && value;
    }
    double number(const char *name)
    {
        double value = 0;
        if (lib().getProperty(mpv.get(), name, MPV_FORMAT_DOUBLE, &value) < 0 || !std::isfinite(value))
            return 0;
        return value;
    }
};

QString NoAudioOutputMessage(const QString &reason)
{
    QString text = QStringLiteral("The preview cannot play: no audio output could be opened");
    if (!reason.isEmpty())
        text += QStringLiteral(" (") + reason + QLatin1Char(')');
    return text + QStringLiteral(
                      ".\n\nStart the sound server (PipeWire or PulseAudio) or connect an "
                      "output device, then press Play again. Another output can be named in "
                      "the environment variable SONICMILL_AUDIO_OUTPUT (for example alsa).");
}

TPlayer::Options TPlayer::Options::fromEnvironment()
{
    Options options;
    options.audioOutput = qEnvironmentVariable("SONICMILL_AUDIO_OUTPUT");
    return options;
}

TPlayer::TPlayer() : TPlayer(Options()) {}

TPlayer::TPlayer(const Options &options) : m_backend(std::make_unique<Backend>())
{
    // libmpv refuses to start under any other number format.
    std::setlocale(LC_NUMERIC, "C");
    QString why;
    if (!LoadMpv(&why)) {
        Error = InitFailed;
        ErrorText = why;
        return;
    }
    m_backend->mpv.reset(lib().create());
    if (!m_backend->mpv) {
        Error = InitFailed;
        ErrorText = QStringLiteral("the playback library could not be created");
        return;
    }
    mpv_handle *h = m_backend->mpv.get();
    const QList<QPair<const char *, QString>> settings = {
        {"vid", QStringLiteral("no")},
        {"vo", QStringLiteral("null")},
        {"idle", QStringLiteral("yes")},
        {"keep-open", QStringLiteral("no")},
        {"terminal", QStringLiteral("no")},
        {"input-default-bindings", QStringLiteral("no")},
        {"input-vo-keyboard", QStringLiteral("no")},
        {"osc", QStringLiteral("no")},
        {"ytdl", QStringLiteral("no")},
        {"load-scripts", QStringLiteral("no")},
        {"audio-display", QStringLiteral("no")},
        {"audio-pitch-correction", QStringLiteral("no")},
        {"speed", QString::number(options.speed, 'f', 3)},
    };
    for (const auto &setting : settings)
        lib().setOptionString(h, setting.first, setting.second.toUtf8().constData());
    if (!options.audioOutput.isEmpty()) {
        const int code = lib().setOptionString(h, "ao", options.audioOutput.toUtf8().constData());
        if (code < 0) {
            fail(InitFailed, code);
            m_backend->mpv.reset();
            return;
        }
    }
    const int code = lib().initialize(h);
    if (code < 0) {
        fail(InitFailed, code);
        m_backend->mpv.reset();
    }
}

TPlayer::~TPlayer() = default;

void TPlayer::setSpeed(double speed)
{
    if (initialised())
        lib().setProperty(m_backend->mpv.get(), "speed", MPV_FORMAT_DOUBLE, &speed);
}

bool TPlayer::initialised() const
{
    return bool(m_backend->mpv);
}

void TPlayer::fail(quint8 error, int code)
{
    Error = error;
    BackendError = code;
    ErrorText = mpvErrorText(code);
}

void TPlayer::drainEvents(double timeoutSeconds)
{
    mpv_handle *h = m_backend->mpv.get();
    if (!h)
        return;
    QElapsedTimer clock;
    clock.start();
    double wait = timeoutSeconds;
    for (;;) {
        mpv_event *event = lib().waitEvent(h, wait);
        if (event->event_id == MPV_EVENT_NONE)
            return;
        if (event->event_id == MPV_EVENT_START_FILE && m_backend->waitingForStart) {
            m_backend->entry = static_cast<mpv_event_start_file *>(event->data)->playlist_entry_id;
            m_backend->waitingForStart = false;
        } else if (event->event_id == MPV_EVENT_FILE_LOADED && !m_backend->waitingForStart &&
                   m_backend->entry >= 0 && !m_backend->ended) {
            m_backend->streamActive = true;
            if (timeoutSeconds > 0)
                return; // Play has what it waited for
        } else if (event->event_id == MPV_EVENT_END_FILE) {
            const auto *end = static_cast<mpv_event_end_file *>(event->data);
            // Ends of earlier streams (the one a new Play replaced) are old news.
            if (!m_backend->waitingForStart && end->playlist_entry_id == m_backend->entry) {
                m_backend->streamActive = false;
                m_backend->ended = true;
                m_backend->endError = end->reason == MPV_END_FILE_REASON_ERROR ? end->error : 0;
                // A playlist in disguise names other files or addresses to
                // play: not a file the preview plays.
                if (end->reason == MPV_END_FILE_REASON_REDIRECT)
                    m_backend->endError = MPV_ERROR_UNKNOWN_FORMAT;
                if (timeoutSeconds > 0)
                    return;
            }
        }
        if (timeoutSeconds > 0) {
            wait = timeoutSeconds - clock.elapsed() / 1000.0;
            if (wait <= 0)
                return;
        } else {
            wait = 0;
        }
    }
}

void TPlayer::Play()
{
    if (!initialised())
        return;
    mpv_handle *h = m_backend->mpv.get();
    if (m_backend->streamActive) {
        const char *stop[] = {"stop", nullptr};
        const int code = lib().command(h, stop);
        if (code < 0) {
            fail(StopFailed, code);
            return;
        }
    }
    PositionSeconds = 0;
    m_backend->streamActive = false;
    m_backend->ended = false;
    m_backend->endError = 0;
    m_backend->entry = -1;
    m_backend->waitingForStart = true;

    // The stream starts at StartSeconds without playing its beginning first.
    m_backend->setString("start", StartSeconds > 0 ? QString::number(StartSeconds)
                                                   : QStringLiteral("none"));
    // A relative path or one that looks like a protocol must stay a file.
    const QString path = QFileInfo(FileName).absoluteFilePath();
    const QByteArray file = path.toUtf8();
    const char *load[] = {"loadfile", file.constData(), "replace", nullptr};
    int code = lib().command(h, load);
    if (code >= 0) {
        drainEvents(OpenTimeoutSeconds);
        // Still opening after the wait: the timer finds out how it went.
        if (m_backend->streamActive || (!m_backend->ended && !m_backend->waitingForStart)) {
            m_backend->streamActive = true;
            Error = NoError;
            BackendError = 0;
            ErrorText.clear();
            Status = Playing;
            return;
        }
        code = m_backend->ended ? m_backend->endError : MPV_ERROR_LOADING_FAILED;
        if (code == 0)
            code = MPV_ERROR_NOTHING_TO_PLAY;
    }
    m_backend->waitingForStart = false;
    // Nothing the library queued after the failed file plays on.
    const char *stop[] = {"stop", nullptr};
    lib().command(h, stop);
    Status = Stopped;
    if (code == MPV_ERROR_AO_INIT_FAILED)
        fail(InitFailed, code);
    else
        fail(IsPreviewExtension(FileName) ? StartFailed : UnsupportedType, code);
}

quint8 TPlayer::GetStatus()
{
    if (!initialised()) {
        Status = Stopped;
        return Status;
    }
    drainEvents(0);
    // The library went idle before its report of the stream's end arrived:
    // wait for the report, which says whether the stream failed.
    if (m_backend->streamActive && m_backend->flag("idle-active"))
        drainEvents(1.0);
    if (m_backend->ended && m_backend->endError != 0) {
        // The stream ended in an error after it had started.
        fail(m_backend->endError == MPV_ERROR_AO_INIT_FAILED ? InitFailed : StartFailed,
             m_backend->endError);
        m_backend->endError = 0;
    }
    if (!m_backend->streamActive || m_backend->flag("idle-active"))
        Status = Stopped;
    else if (m_backend->flag("pause"))
        Status = Paused;
    else if (m_backend->flag("paused-for-cache"))
        Status = Stalled;
    else
        Status = Playing;
    return Status;
}

void TPlayer::Pause()
{
    if (GetStatus() != Playing)
        return;
    if (m_backend->setString("pause", QStringLiteral("yes")))
        Status = Paused;
}

void TPlayer::Resume()
{
    if (GetStatus() != Paused)
        return;
    if (m_backend->setString("pause", QStringLiteral("no")))
        Status = Playing;
}

void TPlayer::Stop()
{
    if (GetStatus() == Stopped)
        return;
    const char *stop[] = {"stop", nullptr};
    const int code = lib().command(m_backend->mpv.get(), stop);
    if (code < 0) {
        fail(StopFailed, code);
        return;
    }
    // A paused player would start the next file paused.
    m_backend->setString("pause", QStringLiteral("no"));
    m_backend->streamActive = false;
    Status = Stopped;
}

qint64 TPlayer::PositionMs()
{
    if (!initialised() || !m_backend->streamActive)
        return 0;
    return qint64(std::llround(m_backend->number("time-pos") * 1000.0));
}

qint64 TPlayer::LengthMs()
{
    if (!initialised() || !m_backend->streamActive)
        return 0;
    return qint64(std::llround(m_backend->number("duration") * 1000.0));
}

QString TPlayer::PositionText()
{
    PositionSeconds = (PositionMs() + 500) / 1000;
    return FormatHms(PositionSeconds);
}

bool TPlayer::EndReached() const
{
    if (EndSeconds <= StartSeconds)
        return false;
    return PositionSeconds >= EndSeconds;
}

bool TPlayer::SeekMs(qint64 ms)
{
    if (!initialised() || !m_backend->streamActive)
        return false;
    double seconds = double(qMax<qint64>(ms, 0)) / 1000.0;
    return lib().setProperty(m_backend->mpv.get(), "time-pos", MPV_FORMAT_DOUBLE, &seconds) >= 0;
}

void TPlayer::SetVolume(int v)
{
    if (!initialised())
        return;
    double volume = qBound(0, v, 100);
    if (lib().setProperty(m_backend->mpv.get(), "volume", MPV_FORMAT_DOUBLE, &volume) >= 0)
        Volume = v;
}

bool IsPreviewExtension(const QString &path)
{
    static const QStringList extensions = {
        QStringLiteral("aac"), QStringLiteral("m4b"),  QStringLiteral("m4a"),
        QStringLiteral("flac"), QStringLiteral("ape"), QStringLiteral("ac3"),
        QStringLiteral("wv"),  QStringLiteral("ofr"),  QStringLiteral("spx"),
        QStringLiteral("tta"), QStringLiteral("opus"), QStringLiteral("mp3"),
        QStringLiteral("mp2"), QStringLiteral("mp1"),  QStringLiteral("ogg"),
        QStringLiteral("wav"), QStringLiteral("aiff"), QStringLiteral("aif")};
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

int SeekBarValue(qint64 positionMs, qint64 lengthMs)
{
    if (lengthMs <= 0)
        return 0;
    const qint64 position = qBound<qint64>(0, positionMs, lengthMs);
    return int(position * qint64(std::numeric_limits<int>::max()) / lengthMs);
}

qint64 SeekBarTargetMs(int value, qint64 lengthMs)
{
    if (lengthMs <= 0 || value <= 0)
        return 0;
    return lengthMs * qint64(value) / qint64(std::numeric_limits<int>::max());
}
