#pragma once

#include <QString>

#include <memory>

// The stream kinds the program asks libmediainfo about.
enum class MediaStream { General = 0, Video = 1, Audio = 2 };

// Loads libmediainfo (libmediainfo.so.0) and binds its entry points. Start-up
// calls this once: an empty result means loaded; otherwise the result is the
// fatal message "Cannot load libmediainfo!" and the program cannot run.
// Loading again is a no-op that gives the same answer.
QString LoadMediaInfoLibrary();
bool MediaInfoLibraryLoaded();

struct MediaInfoSnapshot;

// One libmediainfo instance for one file: created on construction, closed
// and released on destruction (also when a step failed). Without the library
// there is no instance and every answer is empty. On the thread that loaded
// the library the instance is this process's own; on any other thread the
// file is read by a helper process (see MediaInfoHelpers.h), so that several
// threads read files at once without sharing the library's global state.
class MediaInfoFile
{
public:
    MediaInfoFile();
    explicit MediaInfoFile(const QString &path); // creates and opens
    ~MediaInfoFile();
    MediaInfoFile(const MediaInfoFile &) = delete;
    MediaInfoFile &operator=(const MediaInfoFile &) = delete;

    bool hasInstance() const { return m_handle != nullptr || m_byHelper; }
    // Opens the file and asks for complete information. False when there is
    // no instance or the library cannot read the file.
    bool open(const QString &path);
    // Opens the file without the library's readable texts ("/String"
    // parameters read empty), which is much less work. Only where a helper
    // reads the file; false (and nothing opened) elsewhere or when the
    // library cannot read the file.
    bool openPlain(const QString &path);
    bool isOpen() const { return m_opened; }

    // The text of one parameter ("Duration", "Format", ...) of one stream;
    // empty when unknown.
    QString get(MediaStream kind, int number, const QString &parameter) const;
    // The whole report in the library's text form, lines ended by LF; empty
    // where a helper read the file.
    QString inform() const;

private:
    void close();
    bool openHere(const QString &path);

    void *m_handle = nullptr;
    // A helper reads the file; its answer is kept here.
    bool m_byHelper = false;
    std::unique_ptr<MediaInfoSnapshot> m_snapshot;
    bool m_opened = false;
};
