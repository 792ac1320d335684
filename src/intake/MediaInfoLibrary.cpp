#include "intake/MediaInfoLibrary.h"

#include "intake/MediaInfoHelpers.h"

// The dynamic-loading header binds the MediaInfo_* entry points through
// function pointers it declares static; it is included here only. The wide
// character interface keeps file names and texts out of any 8-bit code page.
#ifndef UNICODE
#define UNICODE
#endif
#include <MediaInfoDLL/MediaInfoDLL.h>

#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{

enum class LoadState { NotTried, Loaded, Failed };
LoadState g_loadState = LoadState::NotTried;

std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

QString fromWide(const MediaInfo_Char *text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// The library turns a wide file name into bytes with the C library's
// character conversion, which follows the locale's character type. File names
// here are UTF-8 whatever the user's locale says, so the open runs with a
// UTF-8 character type on this thread only.
class Utf8FileNameScope
{
public:
    Utf8FileNameScope()
    {
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        if (utf8)
            m_previous = uselocale(utf8);
    }
    ~Utf8FileNameScope()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    Utf8FileNameScope(const Utf8FileNameScope &) = delete;
    Utf8FileNameScope &operator=(const Utf8FileNameScope &) = delete;

private:
    locale_t m_previous = locale_t(nullptr);
};

QThread *g_loadingThread = nullptr;

// What one open of a file gave, as a helper sends it: every parameter of the
// general, video and audio streams that has a value.
MediaInfoSnapshot snapshotOf(void *handle, bool opened)
{
    MediaInfoSnapshot snapshot;
    snapshot.opened = opened;
    if (!opened)
        return snapshot;
    for (int kind = 0; kind < 3; ++kind) {
        const auto streamKind = static_cast<MediaInfo_stream_C>(kind);
        const size_t streams = MediaInfo_Count_Get(handle, streamKind, size_t(-1));
        for (size_t number = 0; number < streams; ++number) {
            QHash<QString, QString> values;
            const size_t parameters = MediaInfo_Count_Get(handle, streamKind, number);
            for (size_t i = 0; i < parameters; ++i) {
                // Most parameters are empty; they are passed over unconverted.
                const MediaInfo_Char *text =
                    MediaInfo_GetI(handle, streamKind, number, i, MediaInfo_Info_Text);
                if (!text || !*text)
                    continue;
                const QString value = fromWide(text);
                const QString name =
                    fromWide(MediaInfo_GetI(handle, streamKind, number, i, MediaInfo_Info_Name));
                if (!values.contains(name))
                    values.insert(name, value);
            }
            snapshot.streams[kind].append(values);
        }
    }
    return snapshot;
}

// A helper's life: one request after the other until the program closes the
// socket. The helper is a process of its own and reads one file at a time,
// so the library's global options are its alone.
void serveHelperRequests(int fd)
{
    // File names are UTF-8 whatever the user's locale says.
    setlocale(LC_CTYPE, "C.UTF-8");
    const bool loaded = MediaInfoDLL_Load() == 1 && MediaInfoDLL_IsLoaded();
    QByteArray payload;
    while (ReadFrame(fd, payload)) {
        MediaInfoRequest request;
        if (!DecodeRequest(payload, request))
            return;
        MediaInfoSnapshot snapshot;
        if (loaded) {
            MediaInfo_Option(nullptr, L"ReadByHuman", request.plain ? L"0" : L"1");
            void *handle = MediaInfo_New();
            if (handle) {
                const bool opened = MediaInfo_Open(handle, wide(request.path).c_str()) != 0;
                snapshot = snapshotOf(handle, opened);
                MediaInfo_Close(handle);
                MediaInfo_Delete(handle);
            }
        }
        if (!WriteFrame(fd, EncodeSnapshot(snapshot)))
            return;
    }
}

// A process started as a helper serves its requests and ends here, before
// the program's main() runs.
struct HelperEntry {
    HelperEntry()
    {
        const char *fd = std::getenv(kMediaInfoHelperVariable);
        if (!fd)
            return;
        const int socket = std::atoi(fd);
        unsetenv(kMediaInfoHelperVariable);
        // Descriptors the program left open for its own children (a lock, a
        // pipe) are not the helper's to keep.
        closefrom(socket + 1);
        // Named in the process list for what it does ("exe" otherwise).
        prctl(PR_SET_NAME, "sonicmill-mi");
        // A Ctrl+C or hang-up from the terminal is for the program, which
        // may go on adding; the helper ends when the program closes it.
        for (const int s : {SIGINT, SIGQUIT, SIGHUP})
            std::signal(s, SIG_IGN);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        serveHelperRequests(socket);
        std::_Exit(0);
    }
};
const HelperEntry g_helperEntry;

} // namespace

QString LoadMediaInfoLibrary()
{
    if (g_loadState == LoadState::NotTried) {
        const size_t result = MediaInfoDLL_Load();
        g_loadState =
            (result == 1 && MediaInfoDLL_IsLoaded()) ? LoadState::Loaded : LoadState::Failed;
        if (g_loadState == LoadState::Loaded)
            g_loadingThread = QThread::currentThread();
    }
    return g_loadState == LoadState::Loaded ? QString()
                                            : QStringLiteral("Cannot load libmediainfo!");
}

bool MediaInfoLibraryLoaded()
{
    return g_loadState == LoadState::Loaded;
}

MediaInfoFile::MediaInfoFile()
{
    if (!LoadMediaInfoLibrary().isEmpty())
        return;
    if (QThread::currentThread() == g_loadingThread)
        m_handle = MediaInfo_New();
    else
        m_byHelper = true;
}

MediaInfoFile::MediaInfoFile(const QString &path) : MediaInfoFile()
{
    open(path);
}

MediaInfoFile::~MediaInfoFile()
{
    close();
    if (m_handle)
        MediaInfo_Delete(m_handle);
}

void MediaInfoFile::close()
{
    if (m_handle && m_opened)
        MediaInfo_Close(m_handle);
    m_snapshot.reset();
    m_opened = false;
}

bool MediaInfoFile::openHere(const QString &path)
{
    Utf8FileNameScope utf8;
    m_opened = MediaInfo_Open(m_handle, wide(path).c_str()) != 0;
    MediaInfo_Option(nullptr, L"Complete", L"1");
    return m_opened;
}

bool MediaInfoFile::open(const QString &path)
{
    if (!hasInstance())
        return false;
    close();
    // The library opens folders and special files too; only plain files are
    // sources.
    if (!QFileInfo(path).isFile())
        return false;
    if (m_byHelper) {
        auto snapshot = std::make_unique<MediaInfoSnapshot>();
        if (ReadThroughHelper(path, false, *snapshot)) {
            m_opened = snapshot->opened;
            m_snapshot = std::move(snapshot);
            return m_opened;
        }
        // No helper can be started here: this thread reads the file through
        // the program's own library, which is safe with an instance of its
        // own, only slower while other threads do the same.
        m_byHelper = false;
        m_handle = MediaInfo_New();
        if (!m_handle)
            return false;
    }
    return openHere(path);
}

bool MediaInfoFile::openPlain(const QString &path)
{
    if (!m_byHelper)
        return false;
    close();
    if (!QFileInfo(path).isFile())
        return false;
    auto snapshot = std::make_unique<MediaInfoSnapshot>();
    if (!ReadThroughHelper(path, true, *snapshot))
        return false;
    m_opened = snapshot->opened;
    m_snapshot = std::move(snapshot);
    return m_opened;
}

QString MediaInfoFile::get(MediaStream kind, int number, const QString &parameter) const
{
    if (number < 0)
        return QString();
    if (m_snapshot)
        return m_snapshot->get(kind, number, parameter);
    if (!m_handle)
        return QString();
    return fromWide(MediaInfo_Get(m_handle, static_cast<MediaInfo_stream_C>(kind),
                                  static_cast<size_t>(number), wide(parameter).c_str(),
                                  MediaInfo_Info_Text, MediaInfo_Info_Name));
}

QString MediaInfoFile::inform() const
{
    if (!m_handle)
        return QString();
    MediaInfo_Option(nullptr, L"Complete", L"");
    return fromWide(MediaInfo_Inform(m_handle, 0));
}
