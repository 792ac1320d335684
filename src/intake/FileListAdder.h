#pragma once

#include "intake/FileListSource.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class FileListModel;
class LogWriter;
class UserPrompt;

// The "Adding Files" window as core sees it. The window shows itself (and
// disables the main window, suspending the list's repainting) on begin, the
// file being added on showCurrentFile, and undoes all of it on end. Its
// "Abort" button calls FileListAdder::abort().
class AddProgress
{
public:
    virtual ~AddProgress() = default;
    virtual void begin() = 0;
    virtual void showCurrentFile(const QString &fileName) = 0;
    virtual void end() = 0;
};

// The add operations of the source list. Each runs in the common frame: the
// progress window is shown, the sources go through AddSource in the order
// given, the event loop keeps running between them (and while they are read
// on worker threads), and at the end the window closes and the main log
// gets "Added N files to the list in <elapsed time>".
class FileListAdder : public QObject
{
    Q_OBJECT
public:
    FileListAdder(FileListModel &model, LogWriter *log, UserPrompt *prompt,
                  QObject *parent = nullptr);

    void setSettings(const AddSourceSettings &settings) { m_settings = settings; }
    const AddSourceSettings &settings() const { return m_settings; }
    void setProgress(AddProgress *progress) { m_progress = progress; }
    // Worker threads reading sources; 0 for one per processor.
    void setThreads(int threads) { m_threads = threads; }

    // The folder the add dialogs open in ("LastDir").
    QString lastDir() const { return m_lastDir; }
    void setLastDir(const QString &folder) { m_lastDir = folder; }

    // Add Files: the chosen files in the dialog's order; afterwards LastDir
    // is the folder of the first of them.
    void addFiles(const QStringList &files);
    // Add Folder: the folder's sources one level deep; LastDir follows them.
    void addFolder(const QString &folder);
    // Add Folder Tree: everything the recursive search finds; LastDir = root.
    void addFolderTree(const QString &root);
    // Dropped files and folders: the files first, in order, then each folder
    // searched as Add Folder Tree searches.
    void addDropped(const QStringList &paths);
    // Files given on the command line or handed over by a second instance:
    // each through AddSource; a folder is searched as a dropped folder is.
    void addCommandLine(const QStringList &paths);

    bool isAdding() const { return m_adding; }
    // The progress window's "Abort": stops the running search or add loop.
    void abort() { m_aborted = true; }

Q_SIGNALS:
    void lastDirChanged(const QString &folder);
    void addingFinished(int added);
    // A source that gave no item, with the reason in plain words: a file
    // (given, or found in a folder) that was refused, a given folder in
    // which nothing was found, and the sources not read because an error
    // ended the operation, and dropped files of other types. Nothing is
    // reported after an abort. The window sums them up in one message at the
    // add's end (the log has a line for each); batch mode names each.
    void sourceLeftOut(const QString &path, const QString &reason);
    // A part of a source that gave entries was left out (a cue track that
    // cannot be cut): the main log names it; batch mode names it on stderr.
    void sourcePartLeftOut(const QString &path, const QString &reason);

private:
    // Runs an operation in the common frame, or after the running one when
    // an operation is already under way (a hand-over during an add).
    void run(const std::function<void()> &operation);
    // The sources in order through AddSource; false when the operation ends.
    bool addAll(const QStringList &paths, bool lastDirFollowsFiles);
    bool searchAndAdd(const QString &root, bool rootBecomesLastDir = true);
    // The given sources an error kept from being read (none after an abort).
    void reportNotRead(const QStringList &paths);
    void setLastDirTo(const QString &folder);
    void begin();
    void end();

    FileListModel &m_model;
    LogWriter *m_log = nullptr;
    UserPrompt *m_prompt = nullptr;
    AddProgress *m_progress = nullptr;
    AddSourceSettings m_settings;
    QString m_lastDir;
    int m_threads = 0;
    std::atomic_bool m_aborted{false};
    bool m_adding = false;
    QList<std::function<void()>> m_pending;
    int m_startCount = 0;
    QElapsedTimer m_elapsed;
};

// The "Added ..." line: the number of new rows and the elapsed time written
// as a time of day in the system's long time format (without a zone).
QString AddedFilesLogLine(int added, qint64 elapsedMs);
