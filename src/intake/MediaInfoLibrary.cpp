#include "intake/MediaInfoLibrary.h"

#include "common/LibrarySymbol.h"

// The dynamic-loading header binds the MediaInfo_* entry points through
// function pointers it declares static; it is included here only. The wide
// character interface keeps file names and texts out of any 8-bit code page.
#ifndef UNICODE
#define UNICODE
#endif
#include <MediaInfoDLL/MediaInfoDLL.h>

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QVector>

#include <dlfcn.h>
#include <locale.h>
#include <string>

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

} // namespace

// The entry points of one loaded copy of the library.
struct MediaInfoApi {
    MEDIAINFO_New create = nullptr;
    MEDIAINFO_Delete destroy = nullptr;
    MEDIAINFO_Open open = nullptr;
    MEDIAINFO_Close close = nullptr;
    MEDIAINFO_Get get = nullptr;
    MEDIAINFO_Option option = nullptr;
    MEDIAINFO_Inform inform = nullptr;
    // True for a copy in a namespace of its own, whose C library reads file
    // names as UTF-8 for good; the shared copy needs the per-open scope.
    bool ownCLibrary = false;
};

namespace
{

MediaInfoApi g_sharedApi;

// libmediainfo guards its global configuration with one lock that every
// parse takes many times over; two threads reading files through the same
// copy spend their time handing that lock back and forth and are slower
// than one. Each worker thread therefore gets a copy of the library in a
// link-map namespace of its own (with its own configuration and lock).
// The copies are few (each takes some of the C library's static TLS), are
// handed back when their thread ends and reused by the next one; a thread
// that finds none free, or a system that cannot make one, uses the shared
// copy, which is always correct, only slower.
constexpr int kMaxSeparateCopies = 4;

class SeparateCopies
{
public:
    static SeparateCopies &instance()
    {
        // Never destroyed: worker threads may hand their copy back while the
        // program ends.
        static SeparateCopies *copies = new SeparateCopies;
        return *copies;
    }

    const MediaInfoApi *acquire()
    {
        QMutexLocker lock(&m_mutex);
        if (!m_free.isEmpty())
            return m_free.takeLast();
        if (m_failed || m_made >= kMaxSeparateCopies)
            return nullptr;
        const MediaInfoApi *api = load();
        if (!api) {
            m_failed = true;
            return nullptr;
        }
        ++m_made;
        return api;
    }

    void release(const MediaInfoApi *api)
    {
        QMutexLocker lock(&m_mutex);
        m_free.append(api);
    }

private:
    static const MediaInfoApi *load()
    {
        void *module = dlmopen(LM_ID_NEWLM, "libmediainfo.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!module)
            return nullptr;
        auto api = new MediaInfoApi;
        using SetLocale = char *(*)(int, const char *);
        SetLocale setLocale = nullptr;
        // The copy's own C library turns wide file names into bytes; file
        // names are UTF-8 whatever the user's locale says.
        if (!BindSymbol(module, "MediaInfo_New", api->create) ||
            !BindSymbol(module, "MediaInfo_Delete", api->destroy) ||
            !BindSymbol(module, "MediaInfo_Open", api->open) ||
            !BindSymbol(module, "MediaInfo_Close", api->close) ||
            !BindSymbol(module, "MediaInfo_Get", api->get) ||
            !BindSymbol(module, "MediaInfo_Option", api->option) ||
            !BindSymbol(module, "MediaInfo_Inform", api->inform) ||
            !BindSymbol(module, "setlocale", setLocale) || !setLocale(LC_CTYPE, "C.UTF-8")) {
            delete api;
            dlclose(module);
            return nullptr;
        }
        api->ownCLibrary = true;
        return api;
    }

    QMutex m_mutex;
    QVector<const MediaInfoApi *> m_free;
    int m_made = 0;
    bool m_failed = false;
};

// The copy a thread uses: the shared one on the thread that loaded the
// library, a separate one (while there are any) on every other thread.
class ThreadCopy
{
public:
    ThreadCopy()
    {
        if (QThread::currentThread() != g_loadingThread)
            m_separate = SeparateCopies::instance().acquire();
    }
    ~ThreadCopy()
    {
        if (m_separate)
            SeparateCopies::instance().release(m_separate);
    }
    ThreadCopy(const ThreadCopy &) = delete;
    ThreadCopy &operator=(const ThreadCopy &) = delete;

    const MediaInfoApi *api() const { return m_separate ? m_separate : &g_sharedApi; }

    static QThread *g_loadingThread;

private:
    const MediaInfoApi *m_separate = nullptr;
};

QThread *ThreadCopy::g_loadingThread = nullptr;

const MediaInfoApi *threadApi()
{
    thread_local ThreadCopy copy;
    return copy.api();
}

} // namespace

QString LoadMediaInfoLibrary()
{
    if (g_loadState == LoadState::NotTried) {
        const size_t result = MediaInfoDLL_Load();
        g_loadState =
            (result == 1 && MediaInfoDLL_IsLoaded()) ? LoadState::Loaded : LoadState::Failed;
        if (g_loadState == LoadState::Loaded) {
            g_sharedApi.create = MediaInfo_New;
            g_sharedApi.destroy = MediaInfo_Delete;
            g_sharedApi.open = MediaInfo_Open;
            g_sharedApi.close = MediaInfo_Close;
            g_sharedApi.get = MediaInfo_Get;
            g_sharedApi.option = MediaInfo_Option;
            g_sharedApi.inform = MediaInfo_Inform;
            ThreadCopy::g_loadingThread = QThread::currentThread();
        }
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
    if (LoadMediaInfoLibrary().isEmpty()) {
        m_api = threadApi();
        m_handle = m_api->create();
    }
}

MediaInfoFile::MediaInfoFile(const QString &path) : MediaInfoFile()
{
    open(path);
}

MediaInfoFile::~MediaInfoFile()
{
    if (!m_handle)
        return;
    m_api->close(m_handle);
    m_api->destroy(m_handle);
}

bool MediaInfoFile::open(const QString &path)
{
    if (!m_handle)
        return false;
    if (m_opened) {
        m_api->close(m_handle);
        m_opened = false;
    }
    // The library opens folders and special files too; only plain files are
    // sources.
    if (!QFileInfo(path).isFile())
        return false;
    if (m_api->ownCLibrary) {
        m_opened = m_api->open(m_handle, wide(path).c_str()) != 0;
    } else {
        Utf8FileNameScope utf8;
        m_opened = m_api->open(m_handle, wide(path).c_str()) != 0;
    }
    m_api->option(nullptr, L"Complete", L"1");
    return m_opened;
}

bool MediaInfoFile::openPlain(const QString &path)
{
    // The option belongs to the whole copy; a separate copy serves one
    // thread at a time, so it is set back before anyone else can open.
    if (!m_handle || !m_api->ownCLibrary)
        return false;
    m_api->option(nullptr, L"ReadByHuman", L"0");
    const bool opened = open(path);
    m_api->option(nullptr, L"ReadByHuman", L"1");
    return opened;
}

QString MediaInfoFile::get(MediaStream kind, int number, const QString &parameter) const
{
    if (!m_handle || number < 0)
        return QString();
    return fromWide(m_api->get(m_handle, static_cast<MediaInfo_stream_C>(kind),
                               static_cast<size_t>(number), wide(parameter).c_str(),
                               MediaInfo_Info_Text, MediaInfo_Info_Name));
}

QString MediaInfoFile::inform() const
{
    if (!m_handle)
        return QString();
    m_api->option(nullptr, L"Complete", L"");
    return fromWide(m_api->inform(m_handle, 0));
}
