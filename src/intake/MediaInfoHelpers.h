#pragma once

#include "intake/MediaInfoLibrary.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

// libmediainfo keeps its configuration (with "ReadByHuman") in one global
// object behind one lock that every parse takes many times over: threads
// sharing the library wait for each other and are no faster than one. Threads
// other than the one that loaded the library therefore read files through
// helper processes, each a copy of this program with its own libmediainfo: a
// helper opens the file and answers every parameter of its general, video and
// audio streams at once. A file that crashes or hangs the library ends only
// its helper (and reads as not opened); the next file gets a new one.

// What one open of a file gave: every parameter with a value, by stream kind
// and stream number, named as the library lists them (the old names the
// library's own lookup still takes, such as the general "BitRate" for
// "OverallBitRate", read empty).
struct MediaInfoSnapshot {
    bool opened = false;
    QVector<QHash<QString, QString>> streams[3];

    QString get(MediaStream kind, int number, const QString &parameter) const;
};

// Reads the file through a free helper (starting one when none is free):
// `plain` opens it without the library's readable texts. False only when no
// helper can be started; a helper that fails on the file gives a snapshot
// that is not opened.
bool ReadThroughHelper(const QString &path, bool plain, MediaInfoSnapshot &snapshot);

// The helper's side. A process whose environment names a descriptor in this
// variable is a helper: it serves requests on that descriptor and ends when
// it is closed.
inline constexpr char kMediaInfoHelperVariable[] = "SONICMILL_MEDIAINFO_HELPER";

struct MediaInfoRequest {
    QString path;
    bool plain = false;
};

// One frame on a helper's socket: a 32-bit length, then the bytes.
bool ReadFrame(int fd, QByteArray &payload, int timeoutMs = -1);
bool WriteFrame(int fd, const QByteArray &payload);

QByteArray EncodeRequest(const MediaInfoRequest &request);
bool DecodeRequest(const QByteArray &payload, MediaInfoRequest &request);
QByteArray EncodeSnapshot(const MediaInfoSnapshot &snapshot);
bool DecodeSnapshot(const QByteArray &payload, MediaInfoSnapshot &snapshot);
