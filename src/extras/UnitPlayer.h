#pragma once

#include <QString>

#include <memory>

// The preview player (TPlayer): plays one file from a start to an end second
// with pause, resume, stop, seek and volume, over libmpv. libmpv needs the
// "C" number format (LC_NUMERIC) before a player is created; the program
// sets it right after creating the application object.
//
// Positions are kept in milliseconds where the byte positions of other back
// ends stood: the seek bar only needs position and length in one unit.
// What the user reads when the preview has no sound: the reason and what
// to do (a sound server or device, or the SONICMILL_AUDIO_OUTPUT variable).
QString NoAudioOutputMessage(const QString &reason);

class TPlayer
{
public:
    enum Status : quint8 { Playing = 0, Paused = 1, Stopped = 2, Stalled = 3, OtherStatus = 4 };
    enum Error : quint8 {
        NoError = 0,
        InitFailed = 1,      // the library or the audio output could not start
        StopFailed = 2,
        StartFailed = 3,     // the file could not be opened or played
        UnsupportedType = 4, // not for the preview: the default application plays it
    };

    struct Options {
        // libmpv's audio output ("null" plays to nowhere, in real time);
        // empty: the library's default device.
        QString audioOutput;
        // Playback speed; tests raise it to play minutes in seconds.
        double speed = 1.0;

        // The audio output named by the environment variable
        // SONICMILL_AUDIO_OUTPUT (a libmpv "ao" name such as "pipewire",
        // "pulse" or "alsa"; "null" for tests and silent machines); unset or
        // empty: the library's own choice of the machine's outputs.
        static Options fromEnvironment();
    };

    // Creates and initialises the library; on failure Error is InitFailed
    // and ErrorText says why.
    explicit TPlayer(const Options &options);
    TPlayer();
    ~TPlayer();
    TPlayer(const TPlayer &) = delete;
    TPlayer &operator=(const TPlayer &) = delete;

    // Stops a stream that plays, then opens FileName and plays it from
    // StartSeconds. A file the library cannot open gives UnsupportedType when
    // its extension is not one the preview is meant for (the caller hands it
    // to the default application), StartFailed otherwise.
    void Play();
    // Only while playing / only while paused / unless stopped.
    void Pause();
    void Resume();
    void Stop();

    // Status from the library (and the end of a stream noticed since the
    // last call); stores it in Status.
    quint8 GetStatus();
    // Position and length of the stream in milliseconds; 0 without one.
    qint64 PositionMs();
    qint64 LengthMs();
    // The position in whole seconds (rounded), stored in PositionSeconds and
    // written with FormatHms.
    QString PositionText();
    // PositionSeconds has reached EndSeconds. An end at or before the start
    // (a source of unknown length) means the end of the stream instead.
    bool EndReached() const;
    // Moves to the given millisecond; true on success.
    bool SeekMs(qint64 ms);
    // 0 to 100; on success Volume = v.
    void SetVolume(int v);

    // Playback speed from now on (tests play minutes in seconds).
    void setSpeed(double speed);

    bool initialised() const;

    QString FileName;
    quint8 Status = Stopped;
    quint8 Error = NoError;
    int BackendError = 0; // the library's error code that goes with Error
    QString ErrorText;    // the library's words for it
    int Volume = 100;
    qint64 PositionSeconds = 0;
    qint64 StartSeconds = 0;
    qint64 EndSeconds = 0;

private:
    struct Backend;
    void fail(quint8 error, int code);
    void drainEvents(double timeoutSeconds);
    std::unique_ptr<Backend> m_backend;
};

// True when the preview is meant to play files of this path's extension
// itself: ".aac", ".m4b", ".m4a", ".flac", ".ape", ".ac3", ".wv", ".ofr",
// ".spx", ".tta", ".opus", ".mp3", ".mp2", ".mp1", ".ogg", ".wav", ".aiff",
// ".aif" (compared in lower case). Other files still play when the library
// decodes them; only when it cannot do they go to the default application.
bool IsPreviewExtension(const QString &path);

// The seek bar spans 0 to 2147483647 over the whole stream. Its value for a
// position (position × 2147483647 div length in 64 bits, clamped; 0 without
// a length), and the position a value stands for.
int SeekBarValue(qint64 positionMs, qint64 lengthMs);
qint64 SeekBarTargetMs(int value, qint64 lengthMs);
