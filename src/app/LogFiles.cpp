#include "app/LogFiles.h"

#include "common/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <sys/stat.h>

namespace {

// A log file is opened only when it is a regular file or is not there yet:
// opening a FIFO would wait for its other end for ever, a device could be
// read without end.
bool RegularOrMissing(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode);
}

QByteArray EncodeLines(const QStringList &lines)
{
    QByteArray data;
    for (const QString &line : lines)
        data += line.toUtf8() + '\n';
    return data;
}

bool WriteAll(QFile &file, const QByteArray &data)
{
    return file.write(data) == data.size();
}

// The text of a file's bytes: the encoding its byte-order mark names, UTF-8
// without one; the mark itself is dropped.
QString DecodeLogText(const QByteArray &data)
{
    const auto detected = QStringConverter::encodingForData(data);
    QStringDecoder decoder(detected.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(data);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// True when the file starts with a UTF-16 byte-order mark (a log of an
// older version).
bool IsUtf16Log(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(2);
    return head == QByteArrayLiteral("\xFF\xFE") || head == QByteArrayLiteral("\xFE\xFF");
}

} // namespace

QString LogFileName(LogChannel channel)
{
    switch (channel) {
    case LogChannel::Main: return QStringLiteral("log_main.txt");
    case LogChannel::Deletion: return QStringLiteral("log_deleted.txt");
    case LogChannel::Command: return QStringLiteral("log_cmd.txt");
    case LogChannel::Compression: return QStringLiteral("log_comp.txt");
    }
    return {};
}

QString SlotLogFileName(int slot)
{
    return QStringLiteral("log_encoder") + QString::number(slot) + QStringLiteral(".txt");
}

QString MergeLogFileName()
{
    return QStringLiteral("log_merge.txt");
}

QStringList AllLogFileNames()
{
    QStringList names{LogFileName(LogChannel::Main)};
    for (int slot = 1; slot <= LogSlotCount; ++slot)
        names.append(SlotLogFileName(slot));
    names << LogFileName(LogChannel::Deletion) << LogFileName(LogChannel::Command)
          << LogFileName(LogChannel::Compression) << MergeLogFileName();
    return names;
}

QString LogEndLine()
{
    return QStringLiteral("===========================End===========================");
}

QString LogTimeStamp(const QDateTime &when)
{
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(when.time(), QLocale::LongFormat);
}

bool EnsureLogFolder(const QString &folder)
{
    return !folder.isEmpty() && QDir().mkpath(folder);
}

bool AppendLogLines(const QString &path, const QStringList &lines)
{
    if (!RegularOrMissing(path))
        return false;
    if (IsUtf16Log(path))
        return WriteLogText(path, ReadLogLines(path) + lines);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return WriteAll(file, EncodeLines(lines));
}

bool WriteLogText(const QString &path, const QStringList &lines)
{
    if (!RegularOrMissing(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return WriteAll(file, EncodeLines(lines));
}

QStringList ReadLogLines(const QString &path)
{
    if (!RegularOrMissing(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return SplitTextLines(DecodeLogText(file.readAll()));
}

void DeleteLogs(const QString &folder)
{
    if (folder.isEmpty())
        return; // not the working folder's files
    const QDir dir(folder);
    for (const QString &name : AllLogFileNames()) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isFile())
            QFile::remove(path);
    }
}

QString PreviousLogFileName(const QString &logFileName)
{
    QString name = logFileName;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return name.insert(dot < 0 ? name.size() : dot, QStringLiteral(".previous"));
}

bool IsRegularFile(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

void KeepPreviousLogs(const QString &folder)
{
    if (folder.isEmpty())
        return; // not the working folder's files
    const QDir dir(folder);
    const QStringList names = AllLogFileNames();
    for (const QString &name : names) {
        const QString previous = dir.filePath(PreviousLogFileName(name));
        const QFileInfo info(previous);
        if (info.isSymLink() || IsRegularFile(previous))
            QFile::remove(previous);
    }
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        if (IsRegularFile(path) && !QFileInfo(path).isSymLink())
            QFile::rename(path, dir.filePath(PreviousLogFileName(name)));
        else if (QFileInfo(path).isSymLink())
            QFile::remove(path); // the new start's log is a file of its own
    }
}
