#pragma once

#include "cd/HttpFetch.h"

#include <QObject>
#include <QString>

class QNetworkAccessManager;
struct GeneralSettings;

// What the cover download is asked for.
struct TDownloadParams {
    QString Artist;
    QString Album;
    bool Resize = false;
    qint32 Width = 300;
    qint32 Height = 300;
};

// Fetches an album cover: asks the music-metadata service's album.getinfo for
// the album, takes the address of its extra-large image and downloads that
// picture into OutputFile (resized when asked). Runs asynchronously; State
// leaves 1 on every path (a reply, an HTTP error, the time limit), and
// finished() follows.
class TArtworkDownloader : public QObject
{
    Q_OBJECT
public:
    enum : quint8 { StateIdle = 0, StateWorking = 1, StateDone = 2, StateFailed = 3 };
    enum : qint32 { ErrOk = 0, ErrNoResponse = 1, ErrNoImage = 2, ErrInvalidImage = 3 };

    explicit TArtworkDownloader(const TDownloadParams &params, QObject *parent = nullptr);
    ~TArtworkDownloader() override;

    // The service: its address (scheme and host, no trailing slash), its API
    // key (32 lowercase hexadecimal characters) and its name for messages.
    QString Host;
    QString ApiKey;
    QString ServiceName = QStringLiteral("Last.fm");
    int TimeoutSeconds = 10; // per request
    static constexpr qint64 MaxMetadataBytes = 1024 * 1024;
    static constexpr qint64 MaxImageBytes = 20 * 1024 * 1024;

    TDownloadParams Params;
    QString OutputFile;
    quint8 State = StateIdle;
    qint32 ErrorCode = ErrOk;
    int Progress = 0;
    QString ErrorText; // the HTTP layer's last error text
    QString ImageUrl;
    // True when no request was made because there is no API key: the outcome
    // is State 2 without a file, and LogText says why.
    bool Skipped = false;
    QString LogText;

    // Host and ApiKey from the general settings.
    void applySettings(const GeneralSettings &settings);
    void Start();
    // The text of an error code ("OK", "No response from " + service, ...).
    QString ErrorMessage() const;
    static bool IsValidApiKey(const QString &key);

Q_SIGNALS:
    void finished();

private:
    void onMetadata(const HttpFetchResult &result);
    void onImage(const HttpFetchResult &result);
    void end(quint8 state, qint32 code, const QString &logText);

    QNetworkAccessManager *m_network;
    HttpFetch *m_fetch;
    bool m_imageStep = false;
};

// The image address in an album.getinfo reply: the first line whose trimmed
// text begins with <image size="extralarge">, without that tag and
// </image>, trimmed. Empty when there is none.
QString ExtraLargeImageUrl(const QString &reply);
