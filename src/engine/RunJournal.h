#pragma once

#include <QString>
#include <QStringList>

class LogWriter;
struct RunData;

// The journal of a run names the files its tools write outside its work
// folder: the GUID-named intermediate outputs in the output folders, which
// a run removes itself when it stops, but which stay behind when its process
// is killed. The next start of the program (window or batch mode) removes
// them.
//
// Each process keeps its scratch files in a work folder of its own inside
// the temporary folder, made private (0700): "window-<pid>" for the window,
// "batch-<pid>" for a batch run. The journal is "run-<pid>.journal" in it. Beside
// the paths it holds the process's id, its start time and the boot's id, so
// that an unrelated process that got the same id later is not taken for the
// run's.

// "run-<pid>.journal".
QString RunJournalFileName(qint64 pid);
// The work folder of a batch run inside the temporary folder: "batch-<pid>".
QString BatchWorkFolderName(qint64 pid);
// The work folder of the window inside the temporary folder: "window-<pid>".
QString WindowWorkFolderName(qint64 pid);
// The process id a work folder's name carries, or 0 for any other name.
qint64 WorkFolderPid(const QString &name);
// A folder with a work folder's name that is a real folder (no symbolic
// link) owned by this user: one the program made, and all its own.
bool IsWorkFolder(const QString &path);
// The path of the work folder of that name inside the temporary folder.
QString WorkFolderPath(const QString &tempFolder, const QString &name);
// Makes this process's work folder of that name inside the temporary folder
// (mode 0700) and marks it with an empty journal; a folder of that name left
// by another process of the same id is removed first. Answers the folder
// (no trailing "/"), or empty when it could not be made.
QString MakeWorkFolder(const QString &tempFolder, const QString &name);
// A scratch file's name: "{" + 8-4-4-4-12 hexadecimal digits + "}", then
// nothing or "." and any extensions ("{...}.wav", "{...}.lossy.wav").
bool IsScratchFileName(const QString &fileName);

// A GUID-named intermediate output: "{" + 8-4-4-4-12 hexadecimal digits +
// "}" and an extension (".mp3", ".wvc"), nothing else.
bool IsIntermediateOutputName(const QString &fileName);

// The intermediate outputs of a run's jobs, each followed by its companion
// files (".wvc" beside ".wv"), in build order.
QStringList RunJournalPaths(const RunData &run, int firstJob = 0);

// Writes this process's journal into the work folder, replacing an earlier
// one (the new file takes the old one's place in one step). False when it
// could not be written.
bool WriteRunJournal(const QString &workFolder, const QStringList &intermediatePaths);
bool WriteRunJournal(const QString &workFolder, const RunData &run);
// Adds the intermediate outputs of the jobs from firstJob on to the journal
// that WriteRunJournal wrote (jobs built while the run goes on). A line cut
// short by a kill names no file the next start would remove.
bool AppendRunJournal(const QString &workFolder, const RunData &run, int firstJob);

// Adds paths to this process's journal in the work folder, writing a new
// journal when there is none yet: for a file the program writes into a
// user's folder while the jobs are built (a picture beside an output),
// before the run's own journal is written.
bool AddToRunJournal(const QString &workFolder, const QStringList &paths);

// At start-up, before the temporary folder is cleaned: every journal in the
// temporary folder and in its work folders whose process is gone is read;
// each of its intermediate outputs that still exists (a file with a GUID
// name, never a folder) is removed and named on the main log, then the
// journal goes. Every work folder ("batch-<pid>", "window-<pid>") whose
// process is gone is removed with what it holds. The journal and folder of
// a run that is still going (another batch run, a window beside a batch
// run) are never touched, nor those of another user. Answers the number of
// outputs and folders removed.
int RemoveLeftoverRuns(const QString &tempFolder, LogWriter *log);
