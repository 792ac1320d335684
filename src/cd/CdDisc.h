#pragma once

#include "cd/DiscToc.h"

#include <QString>
#include <QStringList>

#include <memory>

// Drives and disc images through libcdio. A path ending in ".cue" opens as
// a BIN/CUE image, one ending in ".toc" as a cdrdao TOC image, anything else
// as a CD drive. libcdio's types stay inside CdDisc.cpp.

enum class CdSourceKind { Drive, CueImage, TocImage };
CdSourceKind CdSourceKindOf(const QString &source);
bool IsDiscImage(const QString &source);

// The CD drives libcdio finds ("/dev/sr0", ...).
QStringList ListCdDrives();

// Why an image cannot be read as it stands, before libcdio opens it: a cue
// sheet with several FILE lines (libcdio would give every track sector 0),
// or without one, a missing or truncated data file (the one the FILE line
// names, relative to the sheet). Empty when it may be opened.
QString CheckDiscImage(const QString &source);

// The result of reading a disc's table of contents.
struct CdTocResult {
    bool ok = false;
    QString error; // why not ("The drive is not ready", ...)
    DiscToc toc;   // with dataTracks filled
};
CdTocResult ReadCdToc(const QString &source);
// The same on a worker thread, running a local event loop meanwhile (the
// window keeps repainting); a drive that has not answered after timeoutMs
// gives "The drive did not answer" (its thread ends on its own later).
CdTocResult ReadCdTocBounded(const QString &source, int timeoutMs);

// Opens (ejects) or closes the tray of a drive; images have none. False with
// a reason when the drive refuses.
bool EjectCdTray(const QString &source, QString *error = nullptr);
bool CloseCdTray(const QString &source, QString *error = nullptr);

// Audio before track 1's INDEX 01 (hidden track one audio): the sectors
// from the disc's start to the first track, and whether any sample in them
// is not digital silence (a bare pre-gap of silence is no hidden track).
struct HiddenTrackOne {
    int sectors = 0;
    bool audible = false;
    bool found() const { return sectors > 0 && audible; }
    // "Hidden track one audio: 00:02:10 (9750 sectors) before track 1"
    QString text() const;
};
// Reads the sectors before the first audio track of an all-audio start
// (plain reads); nothing when the first track starts at sector 0, is a
// data track, or the sectors cannot be read.
HiddenTrackOne FindHiddenTrackOne(const QString &source, const DiscToc &toc);
// The same on a worker thread, running a local event loop meanwhile; a
// drive that has not answered after timeoutMs gives nothing found.
HiddenTrackOne FindHiddenTrackOneBounded(const QString &source, const DiscToc &toc,
                                         int timeoutMs);

// How sectors are read.
enum class CdReadMode {
    Plain,  // plain sector reads, no verification
    Jitter, // paranoia's verify-and-overlap mode ("Enable jitter detection")
    Full,   // paranoia's full mode, without never-skip ("Paranoid mode")
};
CdReadMode CdReadModeFor(bool paranoid, bool jitter);

// One opened disc, read sector by sector on one thread at a time.
class CdAudioSource
{
public:
    ~CdAudioSource();
    CdAudioSource(const CdAudioSource &) = delete;
    CdAudioSource &operator=(const CdAudioSource &) = delete;

    // Opens the drive or image; nullptr with the reason in error.
    static std::unique_ptr<CdAudioSource> open(const QString &source, QString *error);

    const DiscToc &toc() const;
    bool isDrive() const;
    // Keeps the drive's tray shut while reading (drives only; best effort).
    void lockTray(bool lock);
    // Prepares sequential reads from lsn on in the given mode.
    bool beginRead(int lsn, CdReadMode mode, QString *error);
    // Reads the next sector (2352 bytes of 16-bit little-endian stereo PCM).
    bool readNext(char *sector, QString *error);

private:
    CdAudioSource();
    struct Private;
    std::unique_ptr<Private> d;
};

inline constexpr int CdSectorBytes = 2352;
inline constexpr int CdSamplesPerSector = 588;
