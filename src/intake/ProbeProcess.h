#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class LogWriter;
class QProcess;

// How long a probe tool may run before it is stopped.
constexpr int DefaultProbeTimeoutMs = 30000;

// One run of a probe tool (ffprobe or the picture tool) over one source: the
// shape every probe class shares. The tool's standard output and standard
// error are captured together, in arrival order, as lines; when the tool
// ends, the class's completion step reads them on this thread.
//
// Use: construct, Start(), WaitUntilDone(), read the result, destroy (or
// RunProbe() for the first two).
class TProbe : public QObject
{
    Q_OBJECT
public:
    ~TProbe() override;

    // False from construction until the completion step has finished.
    bool Done = false;
    QString SourcePath;
    QString ToolPath;

    // The argument string: its first token stands for the program name (it
    // begins with a blank or a quoted blank); values are quoted with QuoteArg.
    virtual QString ArgumentString() const = 0;

    // Starts the tool with ArgumentString() split by the Windows rules, the
    // null device as input and a UTF-8 locale. False, with StartError set to
    // the system's reason, when it cannot be started.
    bool Start();
    QString StartError;

    // Waits until Done while the event loop keeps running. A tool still
    // running after timeoutMs is stopped together with the processes it
    // started; the probe then completes as if the tool had printed nothing,
    // a main-log line says so (when a log is given) and the result is false.
    // Also false when the tool was never started.
    bool WaitUntilDone(LogWriter *log, int timeoutMs = DefaultProbeTimeoutMs);
    bool TimedOut() const { return m_timedOut; }

Q_SIGNALS:
    void completed();

protected:
    TProbe(const QString &sourcePath, const QString &toolPath);
    // The class's parsing of the captured lines.
    virtual void Complete(const QStringList &lines) = 0;

private:
    void onFinished();
    void runCompletion(const QStringList &lines);
    void stopTool();

    QProcess *m_process = nullptr;
    QByteArray m_output;
    bool m_started = false;
    bool m_completing = false;
    bool m_timedOut = false;
};

// Start() and WaitUntilDone(). False when the tool could not be started
// (error gets the reason) or was stopped for taking too long.
bool RunProbe(TProbe &probe, LogWriter *log, QString *error = nullptr,
              int timeoutMs = DefaultProbeTimeoutMs);
