#pragma once

#include <QString>

// The stream kinds the program asks libmediainfo about.
enum class MediaStream { General = 0, Video = 1, Audio = 2 };

// Loads libmediainfo (libmediainfo.so.0) and binds its entry points. Start-up
// calls this once: an empty result means loaded; otherwise the result is the
// fatal message "Cannot load libmediainfo!" and the program cannot run.
// Loading again is a no-op that gives the same answer.
QString LoadMediaInfoLibrary();
bool MediaInfoLibraryLoaded();

struct MediaInfoApi;

// One libmediainfo instance for one file: created on construction, closed
// and released on destruction (also when a step failed). Without the library
// there is no instance and every answer is empty. Threads other than the one
// that loaded the library read files through copies of the library of their
// own where the system allows it, so that several threads read files at once.
class MediaInfoFile
{
public:
    MediaInfoFile();
    explicit MediaInfoFile(const QString &path); // creates and opens
    ~MediaInfoFile();
    MediaInfoFile(const MediaInfoFile &) = delete;
    MediaInfoFile &operator=(const MediaInfoFile &) = delete;

    bool hasInstance() const { return m_handle != nullptr; }
    // Opens the file and asks for complete information. False when there is
    // no instance or the library cannot read the file.
    bool open(const QString &path);
    // Opens the file without the library's readable texts ("/String"
    // parameters read empty), which is much less work. Only on a thread that
    // has a copy of the library of its own; false (and nothing opened)
    // elsewhere or when the library cannot read the file.
    bool openPlain(const QString &path);
    bool isOpen() const { return m_opened; }

    // The text of one parameter ("Duration", "Format", ...) of one stream;
    // empty when unknown.
    QString get(MediaStream kind, int number, const QString &parameter) const;
    // The whole report in the library's text form, lines ended by LF.
    QString inform() const;

private:
    const MediaInfoApi *m_api = nullptr;
    void *m_handle = nullptr;
    bool m_opened = false;
};
