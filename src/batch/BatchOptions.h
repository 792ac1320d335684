#pragma once

#include <QString>
#include <QList>
#include <QStringList>

#include <optional>

// How much batch mode says on the terminal: errors only (--quiet); the
// progress, messages and summary (the default); and each stage's command
// line and outcome besides (--verbose).
enum class BatchVerbosity { Quiet, Normal, Verbose };

// The command line of batch mode:
//   sonicmill --batch [options] [--] files-or-folders...
//   sonicmill --batch --cd <device-or-image> [--tracks 1,3-5] [options]
// Every option overrides one stored setting for this run only.
struct BatchOptions {
    std::optional<int> codecIndex; // --codec: a codec list index
    QString preset;                // --preset: a preset name
    std::optional<int> method;     // --method: an AudioMethodList index
    QString mergeOutput;           // --merge-output
    QString mergeTags;             // --merge-tags "Title=...;Artist=..."
    bool mergeTagsGiven = false;
    QString outputFolder;          // --out, absolute
    bool sameAsSource = false;     // --same-as-source
    std::optional<int> processes;  // --processes, 1 to 16
    bool dryRun = false;           // --dry-run
    BatchVerbosity verbosity = BatchVerbosity::Normal; // --quiet, --verbose
    // --cd: a CD drive or a disc image (.cue, .toc) to rip instead of files.
    QString cdSource;
    // --tracks: the disc tracks to rip ("1,3-5"), in ascending order; empty: all.
    QList<int> cdTracks;
    QStringList sources;           // absolute paths, in the order given
};

// The result of reading the command line: the options, or a text to print
// and the exit code to end with (help and version on stdout with 0, a bad
// option or value on stderr with 2).
struct BatchParse {
    enum class Outcome { Run, Help, Version, Error };
    Outcome outcome = Outcome::Run;
    BatchOptions options;
    QString text;
    int exitCode() const { return outcome == Outcome::Error ? 2 : 0; }
};

// The answer to --version, as GNU programs give it: "sonicmill (<title>)
// <version>", the copyright line when there is one, the licence line and the
// warranty note.
QString VersionText(const QString &title, const QString &copyright);

// The hint after every command-line error: "Try 'sonicmill --help'."
QString CommandLineHint();

// The window's command line (argv without the program): the first argument
// before "--" that starts with "-", is none of the options Qt's application
// object reads (-platform, -style, -session, ...) and names no file or
// folder (relative to currentFolder); empty when there is none. Such an
// argument is a mistyped or misplaced option: the window does not open.
QString FirstStrayOption(const QStringList &arguments, const QString &currentFolder);
// The error for such an argument, with the hint.
QString StrayOptionError(const QString &argument);

// True when the arguments (argv without the program) ask for batch mode.
bool IsBatchCommandLine(const QStringList &arguments);

// Reads the arguments, the program name first (QCoreApplication::arguments()).
// Relative paths are taken from currentFolder.
BatchParse ParseBatchCommandLine(const QStringList &arguments, const QString &currentFolder);

// --tracks: "1,3-5" as the sorted track numbers; false for a malformed list.
bool ParseTrackList(const QString &text, QList<int> *tracks);

// --codec: a codec list index (0 to 20) or a codec's key in custom.ini
// ("lame", "flac", ...; "alac" is also taken for "alac2"); -1 when neither.
int BatchCodecIndex(const QString &value);

// The exit code of a run that was stopped by a signal (128 + its number).
inline int BatchSignalExitCode(int signalNumber)
{
    return 128 + signalNumber;
}
