/*
 * Runs one external tool per probe and turns its merged output into a result. Output gathers in
 * m_output as it arrives; the end of the process or a timeout leads into runCompletion(), which
 * calls the subclass's Complete() and then emits completed() to end the waiting loop. The flags
 * Done, m_completing and m_timedOut keep these two routes from completing one run twice.
 */
#include "intake/ProbeProcess.h"

#include "app/LogWriter.h"
#include "common/CommandLine.h"
#include "intake/ProbeOutput.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

TProbe::TProbe(const QString &sourcePath, const QString &toolPath)
    : SourcePath(sourcePath), ToolPath(toolPath), m_process(new QProcess(this))
{
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    m_process->setProcessEnvironment(env);
    // Its own process group, so that stopping the tool also stops whatever
    // it started.
    m_process->setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(m_process, &QProcess::readyRead, this,
            [this] { m_output.append(m_process->readAll()); });
    connect(m_process, &QProcess::finished, this, &TProbe::onFinished);
}

TProbe::~TProbe()
{
    stopTool();
}

bool TProbe::Start()
{
    StartError.clear();
    m_process->setProgram(ToolPath);
    m_process->setArguments(SplitArguments(ArgumentString()));
    m_process->start(QIODevice::ReadOnly);
    if (!m_process->waitForStarted()) {
        StartError = m_process->errorString();
        return false;
    }
    m_started = true;
    return true;
}

void TProbe::onFinished()
{
    // A timed-out run is completed by WaitUntilDone(), so the finished signal raised while the
    // tool is being stopped must not parse its partial output.
    if (Done || m_completing || m_timedOut)
        return;
    // Picks up bytes that arrived after the last readyRead, before the output is split.
    m_output.append(m_process->readAll());
    runCompletion(SplitToolOutput(m_output));
}

void TProbe::runCompletion(const QStringList &lines)
{
    m_completing = true;
    Done = false;
    Complete(lines);
    Done = true;
    m_completing = false;
    Q_EMIT completed();
}

void TProbe::stopTool()
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    const qint64 pid = m_process->processId();
    // The child leads its own group, so its pid is also the group id: pid 4321 is signalled as
    // -4321. A pid of 0 would address this program's own group.
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
    m_process->kill();
    m_process->waitForFinished(5000);
}

bool TProbe::WaitUntilDone(LogWriter *log, int timeoutMs)
{
    if (Done)
        return !m_timedOut;
    if (!m_started)
        return false;

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(this, &TProbe::completed, &loop, &QEventLoop::quit);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!Done)
        loop.exec();
    if (Done)
        return !m_timedOut;

    // Set before stopTool(), whose wait can deliver the finished signal to onFinished().
    m_timedOut = true;
    stopTool();
    if (log) {
        log->writeLog(LogChannel::Main, QFileInfo(ToolPath).fileName() +
                                            QStringLiteral(" did not finish within ") +
                                            QString::number(timeoutMs / 1000.0) +
                                            QStringLiteral(" s and was stopped: ") + SourcePath);
    }
    runCompletion({});
    return false;
}

bool RunProbe(TProbe &probe, LogWriter *log, QString *error, int timeoutMs)
{
    if (!probe.Start()) {
        if (error)
            *error = probe.StartError;
        return false;
    }
    return probe.WaitUntilDone(log, timeoutMs);
}
