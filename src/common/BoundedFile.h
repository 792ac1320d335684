#pragma once

#include <QByteArray>
#include <QString>

// Files that the program finds or is told about but did not make itself (a
// cover picture beside a source, the picture or tag file a companion tool is
// given) are read only when they are regular files of a bounded size. A FIFO
// would block the reader for ever, a link to a device could be read without
// end; both are refused before anything is read.

// Why such a file was not taken.
enum class BoundedFileProblem {
    None,
    Missing,     // no such file, or the path is empty (or a dangling link)
    NotRegular,  // a folder, FIFO, socket or device, also behind links
    TooLarge,    // larger than the bound
    ReadFailed,  // a regular file that could not be opened or read
    WriteFailed, // CopyBoundedFile only: the copy could not be written
};

struct BoundedFileRead {
    BoundedFileProblem problem = BoundedFileProblem::None;
    QByteArray data;   // the file's bytes when problem is None
    QString errorText; // the system's reason for Missing, ReadFailed and WriteFailed
};

// The bound in bytes for a bound given in megabytes (MiB); at least one byte.
qint64 MegabytesToBytes(int megabytes);

// Checks a file without opening it: whether it is, after following links, a
// regular file of at most limitBytes bytes.
BoundedFileProblem CheckBoundedFile(const QString &path, qint64 limitBytes);

// Reads a file that passes CheckBoundedFile. It is opened without blocking and
// checked again on the open descriptor (a file swapped for a FIFO or a device
// after the first check is refused, not waited on), and at most the size seen
// then is read, never more than limitBytes.
BoundedFileRead ReadBoundedFile(const QString &path, qint64 limitBytes);

// Copies such a file, read as ReadBoundedFile reads it, to a new file at
// target (which must not exist yet); a partly written target is removed.
// problem is None on success.
BoundedFileRead CopyBoundedFile(const QString &path, const QString &target, qint64 limitBytes);

// "<path> is not a regular file", "<path> is larger than 50 MB", "<path>
// does not exist", "<path> cannot be read: <reason>", "<path> cannot be
// copied: <reason>"; empty for None.
QString BoundedFileProblemText(const QString &path, BoundedFileProblem problem, qint64 limitBytes,
                               const QString &errorText = QString());
