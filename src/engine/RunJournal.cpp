/*
 * Records which files a run writes into output folders and clears up after runs whose process is
 * gone. MakeWorkFolder creates a private folder with a first journal, WriteRunJournal replaces
 * that journal, and the append functions add paths to it as text lines. At a later start
 * RemoveLeftoverRuns reads the journals back, asks ownerRunning whether the writer is still alive,
 * and tries to delete the listed files before the journal or folder that names them. The process
 * id ties these steps together: a journal that carries another id than its name is not acted on.
 */
#include "engine/RunJournal.h"

#include "app/LogWriter.h"
#include "common/ProcStat.h"
#include "engine/RunInterfaces.h"
#include "common/PathExtensions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// readJournal compares this whole line, so with a changed text the journals already on disk read
// as empty and the outputs they name stay where they are.
const QByteArray JournalHeader = QByteArrayLiteral("run journal 1");
const QString JournalPrefix = QStringLiteral("run-");
const QString JournalSuffix = QStringLiteral(".journal");
const QString BatchPrefix = QStringLiteral("batch-");
const QString WindowPrefix = QStringLiteral("window-");

// --- the identity of a process ---

// The kernel's id of this boot: a process id and start time only name the
// same process within one boot.
QByteArray bootId()
{
    // Read once, as the id cannot change while the process lives. The trim drops the final line
    // feed, which would otherwise put an empty line into the journal.
    static const QByteArray id = [] {
        QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }();
    return id;
}

// Whether the process a journal or a work folder belongs to still runs.
// With the journal's start time, only that very process counts; without
// one (a work folder whose journal is not written yet), any live process
// with the id counts, except this one, which has not made its folder yet.
bool ownerRunning(qint64 pid, const QByteArray &boot, const QByteArray &startTime)
{
    const ProcStat state = ReadProcStat(pid);
    if (!state.exists || state.ended())
        return false;
    // An id taken over by a newer process fails here, as its start time differs from the
    // journal's. A journal without a boot id is judged by the start time alone.
    if (!startTime.isEmpty())
        return (boot.isEmpty() || boot == bootId()) && startTime == state.startTime;
    return pid != ::getpid();
}

// --- the journal file ---

// A path as one line: its bytes, with the backslash, line feed and carriage
// return written as escapes, so that any file name comes back unchanged.
QByteArray escapePath(const QString &path)
{
    QByteArray line;
    // A name made of "a", a line feed and "b" becomes the four bytes a, backslash, n, b, and so
    // stays on one line.
    for (const char c : QFile::encodeName(path)) {
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else
            line += c;
    }
    return line;
}

QString unescapePath(const QByteArray &line)
{
    QByteArray bytes;
    for (int i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c != '\\' || i + 1 == line.size()) {
            bytes += c;
            continue;
        }
        // The increment consumes the escaped byte, so a doubled backslash followed by n gives a
        // backslash and a plain n, not a line feed.
        const char next = line.at(++i);
        bytes += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return QFile::decodeName(bytes);
}

// A journal as read from disk. The default value stands for "none": without a start time
// ownerRunning goes by the id in the name, and without outputs removeOutputs has nothing to do.
struct Journal {
    bool valid = false;
    qint64 pid = 0;
    QByteArray boot;
    QByteArray startTime;
    QStringList outputs;
};

Journal readJournal(const QString &path)
{
    Journal journal;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return journal;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.first() != JournalHeader)
        return journal;
    for (const QByteArray &line : lines) {
        // Only the first space separates key from value, so a path with spaces stays whole.
        const int space = line.indexOf(' ');
        if (space < 0)
            continue;
        const QByteArray key = line.left(space);
        const QByteArray value = line.mid(space + 1);
        if (key == "pid")
            journal.pid = value.toLongLong();
        else if (key == "boot")
            journal.boot = value;
        else if (key == "start")
            journal.startTime = value;
        else if (key == "output")
            journal.outputs.append(unescapePath(value));
    }
    // toLongLong() gives 0 for text that is no number, so a missing or garbled pid line leaves the
    // journal invalid.
    journal.valid = journal.pid > 0;
    return journal;
}

// The pid in "<prefix><digits><suffix>", or 0.
qint64 pidInName(const QString &name, const QString &prefix, const QString &suffix)
{
    if (!name.startsWith(prefix) || !name.endsWith(suffix))
        return 0;
    const QString digits = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
    bool number = false;
    const qint64 pid = digits.toLongLong(&number);
    // Writing the number back and comparing rejects other spellings: "batch-120" gives 120, while
    // "batch-0120" and "batch-+120" give 0.
    return number && pid > 0 && QString::number(pid) == digits ? pid : 0;
}

bool ownedByThisUser(const QFileInfo &info)
{
    return info.ownerId() == ::geteuid();
}

void logMain(LogWriter *log, const QString &line)
{
    if (log)
        log->writeLog(LogChannel::Main, line);
}

// Removes the journal's intermediate outputs that are still there; only
// GUID-named files, never a folder.
int removeOutputs(const Journal &journal, LogWriter *log)
{
    int removed = 0;
    for (const QString &path : journal.outputs) {
        const QFileInfo info(path);
        // A relative path would be resolved against this process's current folder, not that of the
        // process that wrote it.
        if (!info.isAbsolute() || !IsIntermediateOutputName(info.fileName()))
            continue;
        // exists() follows a link and is false for a dangling one, so isSymLink() is asked too;
        // QFile::remove then takes away the link, not its target.
        if (info.isDir() || (!info.exists() && !info.isSymLink()))
            continue;
        if (QFile::remove(path)) {
            logMain(log, QStringLiteral("Removed a partial output of an interrupted run: ") + path);
            ++removed;
        } else {
            logMain(log,
                    QStringLiteral("Could not remove a partial output of an interrupted run: ") +
                        path);
        }
    }
    return removed;
}

} // namespace

QString RunJournalFileName(qint64 pid)
{
    return JournalPrefix + QString::number(pid) + JournalSuffix;
}

QString BatchWorkFolderName(qint64 pid)
{
    return BatchPrefix + QString::number(pid);
}

QString WindowWorkFolderName(qint64 pid)
{
    return WindowPrefix + QString::number(pid);
}

qint64 WorkFolderPid(const QString &name)
{
    const qint64 batch = pidInName(name, BatchPrefix, QString());
    return batch != 0 ? batch : pidInName(name, WindowPrefix, QString());
}

bool IsWorkFolder(const QString &path)
{
    // With a trailing slash lstat would follow a symbolic link to its folder, and the link would
    // pass as a real folder.
    const QString folder = WithoutTrailingSlashes(path);
    if (WorkFolderPid(QFileInfo(folder).fileName()) == 0)
        return false;
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

QString WorkFolderPath(const QString &tempFolder, const QString &name)
{
    return WithoutTrailingSlashes(tempFolder) + QLatin1Char('/') + name;
}

QString MakeWorkFolder(const QString &tempFolder, const QString &name)
{
    if (WithoutTrailingSlashes(tempFolder).isEmpty() || WorkFolderPid(name) != ::getpid())
        return QString();
    const QString folder = WorkFolderPath(tempFolder, name);
    // A folder of that name that is there already is this process's own
    // only when it made it (a journal with its start time names it).
    if (IsWorkFolder(folder)) {
        const Journal journal =
            readJournal(folder + QLatin1Char('/') + RunJournalFileName(::getpid()));
        if (journal.valid && journal.pid == ::getpid() &&
            journal.startTime == ReadProcStat(::getpid()).startTime)
            return folder;
        if (!QDir(folder).removeRecursively())
            return QString();
    }
    // mkdir fails when anything has the name already, a file or a link included, so success means
    // a new folder, private from its first moment.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 || !IsWorkFolder(folder))
        return QString();
    // The mark: this process's journal, replaced by each run's own.
    if (!WriteRunJournal(folder, QStringList()))
        return QString();
    return folder;
}

bool IsScratchFileName(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-"
                       "[0-9A-Fa-f]{12}\\}(\\.[^/]*)?$"));
    return pattern.match(fileName).hasMatch();
}

bool IsIntermediateOutputName(const QString &fileName)
{
    // Exactly one extension is required: "{...}.mp3" passes, "{...}.lossy.wav" and a name without
    // extension do not. removeOutputs deletes by this pattern, so a wider one widens what may be
    // deleted.
    static const QRegularExpression pattern(
        QStringLiteral("^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-"
                       "[0-9A-Fa-f]{12}\\}\\.[^./]+$"));
    return pattern.match(fileName).hasMatch();
}

QStringList RunJournalPaths(const RunData &run, int firstJob)
{
    QStringList paths;
    for (int i = qMax(firstJob, 0); i < run.jobs.size(); ++i) {
        const JobRecord &job = run.jobs.at(i);
        if (job.intermediatePath.isEmpty())
            continue;
        paths.append(job.intermediatePath);
        const QFileInfo info(job.intermediatePath);
        // completeBaseName() drops just the last extension: "/out/{...}.wv" with the companion
        // ".wvc" adds "/out/{...}.wvc".
        const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
        for (const QString &extension : job.companionExtensions)
            paths.append(base + extension);
    }
    return paths;
}

bool WriteRunJournal(const QString &workFolder, const QStringList &intermediatePaths)
{
    const QString folder = WithoutTrailingSlashes(workFolder);
    if (folder.isEmpty())
        return false;
    const qint64 pid = ::getpid();
    QByteArray text = JournalHeader + '\n';
    text += "pid " + QByteArray::number(pid) + '\n';
    text += "boot " + bootId() + '\n';
    text += "start " + ReadProcStat(pid).startTime + '\n';
    for (const QString &path : intermediatePaths)
        text += "output " + escapePath(path) + '\n';
    QSaveFile file(folder + QLatin1Char('/') + RunJournalFileName(pid));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile remembers a failed write, and commit() then returns false and leaves the earlier
    // journal in place.
    file.write(text);
    return file.commit();
}

bool WriteRunJournal(const QString &workFolder, const RunData &run)
{
    return WriteRunJournal(workFolder, RunJournalPaths(run));
}

namespace
{

bool appendPaths(const QString &workFolder, const QStringList &paths, bool createMissing)
{
    const QString folder = WithoutTrailingSlashes(workFolder);
    if (folder.isEmpty())
        return false;
    QByteArray text;
    for (const QString &path : paths)
        text += "output " + escapePath(path) + '\n';
    // Jobs without an intermediate path give no lines; that counts as success, and no journal is
    // made or touched for it.
    if (text.isEmpty())
        return true;
    QFile file(folder + QLatin1Char('/') + RunJournalFileName(::getpid()));
    // Append mode would create the file without its header and id lines, and readJournal would
    // refuse it. So a missing journal is either written in full or reported as a failure.
    if (!file.exists())
        return createMissing && WriteRunJournal(folder, paths);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // flush() hands Qt's buffer to the system, so the lines outlive a kill of this process.
    return file.write(text) == text.size() && file.flush();
}

} // namespace

bool AppendRunJournal(const QString &workFolder, const RunData &run, int firstJob)
{
    return appendPaths(workFolder, RunJournalPaths(run, firstJob), false);
}

bool AddToRunJournal(const QString &workFolder, const QStringList &paths)
{
    return appendPaths(workFolder, paths, true);
}

int RemoveLeftoverRuns(const QString &tempFolder, LogWriter *log)
{
    const QString base = WithoutTrailingSlashes(tempFolder);
    if (base.isEmpty() || !QFileInfo(base).isDir())
        return 0;
    const QDir folder(base);
    int removed = 0;

    // The window's journals lie in the temporary folder itself.
    const QFileInfoList journals = folder.entryInfoList(
        {JournalPrefix + QLatin1Char('*') + JournalSuffix}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : journals) {
        const qint64 pid = pidInName(entry.fileName(), JournalPrefix, JournalSuffix);
        if (pid == 0 || entry.isSymLink() || !ownedByThisUser(entry))
            continue;
        const Journal journal = readJournal(entry.filePath());
        if (journal.valid && journal.pid != pid)
            continue; // not a journal this program wrote under that name
        if (ownerRunning(pid, journal.boot, journal.startTime))
            continue;
        removed += removeOutputs(journal, log);
        QFile::remove(entry.filePath());
    }

    // Each process works in a folder of its own, its journal inside.
    const QFileInfoList workFolders =
        folder.entryInfoList({BatchPrefix + QLatin1Char('*'), WindowPrefix + QLatin1Char('*')},
                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : workFolders) {
        const qint64 pid = WorkFolderPid(entry.fileName());
        if (pid == 0 || !IsWorkFolder(entry.filePath()))
            continue;
        const QFileInfo journalFile(entry.filePath() + QLatin1Char('/') + RunJournalFileName(pid));
        Journal journal;
        // A missing or refused journal leaves the default value, so the id in the folder's name
        // decides: any live process with it, other than this one, keeps the folder.
        if (journalFile.isFile() && !journalFile.isSymLink() && ownedByThisUser(journalFile))
            journal = readJournal(journalFile.filePath());
        // A journal naming another process says nothing of this folder's owner. It is dropped, but
        // the folder is still judged by its name, unlike the loop above, which skips the entry.
        if (journal.valid && journal.pid != pid)
            journal = Journal();
        if (ownerRunning(pid, journal.boot, journal.startTime))
            continue;
        // The outputs go first, as the journal that lists them is deleted with the folder.
        removed += removeOutputs(journal, log);
        if (QDir(entry.filePath()).removeRecursively()) {
            logMain(log, QStringLiteral("Removed the work folder of an interrupted run: ") +
                             entry.filePath());
            ++removed;
        } else {
            logMain(log,
                    QStringLiteral("Could not remove the work folder of an interrupted run: ") +
                        entry.filePath());
        }
    }
    return removed;
}
