#include "intake/FileListAdder.h"

#include "app/LogWriter.h"
#include "app/UserPrompt.h"
#include "intake/FileListFilters.h"
#include "intake/FileListModel.h"
#include "intake/FileListPipeline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTime>

namespace
{

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

QString notReadAfterError()
{
    return QStringLiteral("not read: an error ended the adding of files");
}

// The locale's long time format without its time zone: the elapsed time is
// written as a time of day, and a zone means nothing there.
QString elapsedTimeFormat()
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b\\s*")));
    return format.trimmed().isEmpty() ? QStringLiteral("HH:mm:ss") : format.trimmed();
}

} // namespace

QString AddedFilesLogLine(int added, qint64 elapsedMs)
{
    const qint64 dayMs = 24LL * 60 * 60 * 1000;
    const QTime time = QTime(0, 0).addMSecs(int(std::max<qint64>(0, elapsedMs) % dayMs));
    return QStringLiteral("Added ") + QString::number(added) +
           QStringLiteral(" files to the list in ") +
           QLocale::system().toString(time, elapsedTimeFormat());
}

FileListAdder::FileListAdder(FileListModel &model, LogWriter *log, UserPrompt *prompt,
                             QObject *parent)
    : QObject(parent), m_model(model), m_log(log), m_prompt(prompt)
{
}

void FileListAdder::setLastDirTo(const QString &folder)
{
    if (folder.isEmpty() || folder == m_lastDir)
        return;
    m_lastDir = folder;
    Q_EMIT lastDirChanged(folder);
}

void FileListAdder::begin()
{
    m_adding = true;
    m_aborted = false;
    m_startCount = m_model.count();
    m_elapsed.start();
    if (m_progress)
        m_progress->begin();
}

void FileListAdder::end()
{
    if (m_progress)
        m_progress->end();
    const int added = m_model.count() - m_startCount;
    if (m_log)
        m_log->writeLog(LogChannel::Main, AddedFilesLogLine(added, m_elapsed.elapsed()));
    m_adding = false;
    Q_EMIT addingFinished(added);
}

void FileListAdder::run(const std::function<void()> &operation)
{
    if (m_adding) {
        m_pending.append(operation);
        return;
    }
    m_pending.append(operation);
    while (!m_pending.isEmpty()) {
        const std::function<void()> next = m_pending.takeFirst();
        begin();
        auto frame = qScopeGuard([this] { end(); });
        next();
    }
}

bool FileListAdder::addAll(const QStringList &paths, bool lastDirFollowsFiles)
{
    if (paths.isEmpty())
        return !m_aborted;
    SourcePipeline pipeline(paths, m_settings, m_threads);
    // The window repaints and takes an abort every few milliseconds, not
    // after every file: each pass lays out the whole list again, which made
    // adding thousands of files take the square of their number.
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    for (int i = 0; i < paths.size(); ++i) {
        if (i == 0 || sinceEvents.elapsed() >= 15) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        if (m_aborted)
            return false;
        const QString &path = paths.at(i);
        if (m_progress)
            m_progress->showCurrentFile(QFileInfo(path).fileName());
        PreparedSource prepared = pipeline.take(i);
        const CompletedSource done = CompleteSource(prepared, m_settings, m_log);
        m_model.append(done.items);
        if (done.items.isEmpty())
            Q_EMIT sourceLeftOut(path, done.leftOutReason);
        for (const QString &part : done.partsLeftOut)
            Q_EMIT sourcePartLeftOut(path, part);
        if (!done.error.isEmpty()) {
            if (m_prompt)
                m_prompt->message(QStringLiteral("Error"), done.error, UserPrompt::Icon::Error);
            for (int rest = i + 1; rest < paths.size(); ++rest)
                Q_EMIT sourceLeftOut(paths.at(rest), notReadAfterError());
            return false;
        }
        if (lastDirFollowsFiles && QFileInfo(path).isFile())
            setLastDirTo(folderOf(path));
    }
    return !m_aborted;
}

void FileListAdder::reportNotRead(const QStringList &paths)
{
    if (m_aborted)
        return;
    for (const QString &path : paths)
        Q_EMIT sourceLeftOut(path, notReadAfterError());
}

bool FileListAdder::searchAndAdd(const QString &root, bool rootBecomesLastDir)
{
    if (rootBecomesLastDir)
        setLastDirTo(root);
    const QStringList found =
        FindFolderTreeSources(root, &m_aborted, [] { QCoreApplication::processEvents(); });
    if (m_aborted)
        return false;
    if (found.isEmpty()) {
        const QFileInfo folder(root);
        Q_EMIT sourceLeftOut(root,
                             folder.isReadable() && folder.isExecutable()
                                 ? QStringLiteral("no audio or video file found in the folder")
                                 : QStringLiteral("the folder cannot be read"));
    }
    return addAll(found, false);
}

void FileListAdder::addFiles(const QStringList &files)
{
    if (files.isEmpty())
        return; // a cancelled dialog changes nothing
    run([this, files] {
        addAll(files, false);
        setLastDirTo(folderOf(files.first()));
    });
}

void FileListAdder::addFolder(const QString &folder)
{
    if (folder.isEmpty())
        return;
    run([this, folder] { addAll(ListFolderSources(folder), true); });
}

void FileListAdder::addFolderTree(const QString &root)
{
    if (root.isEmpty())
        return;
    run([this, root] { searchAndAdd(root); });
}

void FileListAdder::addDropped(const QStringList &paths)
{
    const DroppedSources dropped = SplitDroppedPaths(paths);
    if (dropped.files.isEmpty() && dropped.folders.isEmpty() && dropped.ignored.isEmpty())
        return;
    run([this, dropped] {
        const QString reason = QStringLiteral("not an audio, video or cue sheet type");
        for (const QString &path : dropped.ignored) {
            if (m_log)
                m_log->writeLog(LogChannel::Main, QStringLiteral("Cannot add file: ") + path +
                                                      QStringLiteral(" [") + reason +
                                                      QLatin1Char(']'));
            Q_EMIT sourceLeftOut(path, reason);
        }
        if (!addAll(dropped.files, true))
            return;
        for (const QString &folder : dropped.folders) {
            if (!searchAndAdd(folder))
                return;
        }
    });
}

void FileListAdder::addCommandLine(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    run([this, paths] {
        // Runs of files go through one pipeline; a folder is searched where
        // it stands. Only files name the last folder here.
        QStringList files;
        for (int i = 0; i < paths.size(); ++i) {
            const QString &path = paths.at(i);
            if (!QFileInfo(path).isDir()) {
                files.append(path);
                continue;
            }
            if (!addAll(files, true)) {
                reportNotRead(paths.mid(i));
                return;
            }
            if (!searchAndAdd(path, false)) {
                reportNotRead(paths.mid(i + 1));
                return;
            }
            files.clear();
        }
        addAll(files, true);
    });
}
