#include "intake/MediaInfoLibrary.h"

// The dynamic-loading header binds the MediaInfo_* entry points through
// function pointers it declares static; it is included here only. The wide
// character interface keeps file names and texts out of any 8-bit code page.
#ifndef UNICODE
#define UNICODE
#endif
#include <MediaInfoDLL/MediaInfoDLL.h>

#include <QFileInfo>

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

QString LoadMediaInfoLibrary()
{
    if (g_loadState == LoadState::NotTried) {
        const size_t result = MediaInfoDLL_Load();
        g_loadState =
            (result == 1 && MediaInfoDLL_IsLoaded()) ? LoadState::Loaded : LoadState::Failed;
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
    if (LoadMediaInfoLibrary().isEmpty())
        m_handle = MediaInfo_New();
}

MediaInfoFile::MediaInfoFile(const QString &path) : MediaInfoFile()
{
    open(path);
}

MediaInfoFile::~MediaInfoFile()
{
    if (!m_handle)
        return;
    MediaInfo_Close(m_handle);
    MediaInfo_Delete(m_handle);
}

bool MediaInfoFile::open(const QString &path)
{
    if (!m_handle)
        return false;
    if (m_opened) {
        MediaInfo_Close(m_handle);
        m_opened = false;
    }
    // The library opens folders and special files too; only plain files are
    // sources.
    if (!QFileInfo(path).isFile())
        return false;
    {
        Utf8FileNameScope utf8;
        m_opened = MediaInfo_Open(m_handle, wide(path).c_str()) != 0;
    }
    MediaInfo_Option(nullptr, L"Complete", L"1");
    return m_opened;
}

QString MediaInfoFile::get(MediaStream kind, int number, const QString &parameter) const
{
    if (!m_handle || number < 0)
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
