#include "engine/UnitEncoder.h"

#include "app/LogWriter.h"
#include "engine/ProgressListModel.h"
#include "engine/ProgressParsers.h"
#include "engine/ToolProcess.h"
#include "common/CommandLine.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <signal.h>
#include <unistd.h>

namespace {

// Removes blanks and control characters at both ends.
QString trimControls(const QString &text)
{
    int begin = 0;
    int end = int(text.size());
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

// The longest single argument Linux passes to a program (MAX_ARG_STRLEN:
// 32 pages of 4 KiB, its terminating NUL included).
constexpr qint64 MaxArgumentBytes = 32 * 4096;

// How many of a failed tool's last output lines the main log quotes.
constexpr int QuotedOutputLines = 5;

// The bytes execve needs for the program, its arguments and its environment,
// and the longest single string among them.
struct CommandSize {
    qint64 total = 0;
    qint64 longest = 0;
};

void addToSize(CommandSize &size, const QString &text)
{
    const qint64 bytes = text.toUtf8().size() + 1;
    size.total += bytes + qint64(sizeof(char *));
    size.longest = qMax(size.longest, bytes);
}

// environment: the size of the tools' environment, the same for every stage.
CommandSize commandSize(const QString &program, const QStringList &arguments,
                        CommandSize environment)
{
    CommandSize size = environment;
    addToSize(size, program);
    for (const QString &argument : arguments)
        addToSize(size, argument);
    return size;
}

} // namespace

TEncoder::TEncoder(QObject *parent) : QObject(parent), m_process(new QProcess(this))
{
    PrepareToolProcess(*m_process);
    // Measured once: converting the environment for every stage start costs
    // as much as the rest of the start.
    CommandSize environment;
    for (const QString &variable : m_process->processEnvironment().toStringList())
        addToSize(environment, variable);
    m_environmentBytes = environment.total;
    m_environmentLongest = environment.longest;
    connect(m_process, &QProcess::readyRead, this, &TEncoder::readOutput);
    connect(m_process, &QProcess::finished, this, &TEncoder::processFinished);
    connect(m_process, &QProcess::errorOccurred, this, &TEncoder::processError);
    setProgressFunction({});
    m_stallTimer = new QTimer(this);
    connect(m_stallTimer, &QTimer::timeout, this, &TEncoder::checkStall);
}

void TEncoder::setStallTimeoutMs(qint64 ms)
{
    m_stallTimeoutMs = qMax<qint64>(ms, 0);
    // Checked a few times within the timeout, at least once a second.
    m_stallTimer->setInterval(int(qBound(qint64(20), m_stallTimeoutMs / 4, qint64(1000))));
}

TEncoder::~TEncoder()
{
    // No handler may run into a half-destroyed owner: the tool's group is
    // killed without reporting its end.
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        const qint64 pid = m_process->processId();
        SignalToolGroup(pid, SIGKILL, true);
        m_process->waitForFinished(2000);
    }
}

void TEncoder::setProgressFunction(ProgressFunction function)
{
    if (function) {
        m_progressFunction = std::move(function);
        return;
    }
    m_progressFunction = [this](TEncoderType kind, const QString &line, const QString &duration) {
        return SlotProgress(kind, line, duration, [this](const QString &text) {
            if (m_log)
                m_log->addOutputLine(text);
        });
    };
}

// --- the command list ---

void TEncoder::Reset()
{
    m_stages.clear();
    m_captured.clear();
    m_currentIndex = 0;
    m_lastLine.clear();
    m_stopped = false;
    m_sourcesCleared = false;
    m_currentRow = -1;
    m_gatePending = false;
    m_gatePassed = -1;
}

void TEncoder::AddStage(const EncoderStage &stage)
{
    m_stages.append(stage);
}

TEncoderType TEncoder::CurrentKind() const
{
    return m_currentIndex >= 0 && m_currentIndex < m_stages.size()
               ? m_stages.at(m_currentIndex).kind
               : etFFMpeg;
}

QString TEncoder::CurrentDuration() const
{
    return m_currentIndex >= 0 && m_currentIndex < m_stages.size()
               ? m_stages.at(m_currentIndex).duration
               : QString();
}

QString TEncoder::CurrentLabel() const
{
    return m_currentIndex >= 0 && m_currentIndex < m_stages.size()
               ? m_stages.at(m_currentIndex).label
               : QString();
}

QString TEncoder::CurrentDisplayName() const
{
    return m_currentIndex >= 0 && m_currentIndex < m_stages.size()
               ? m_stages.at(m_currentIndex).displayName
               : QString();
}

QStringList TEncoder::Sources() const
{
    QStringList sources;
    if (m_sourcesCleared)
        return sources;
    sources.reserve(m_stages.size());
    for (const EncoderStage &stage : m_stages)
        sources.append(stage.source);
    return sources;
}

// --- the run ---

qint64 TEncoder::ProcessHandle() const
{
    return m_process->processId();
}

bool TEncoder::stageRunning() const
{
    return m_process->state() != QProcess::NotRunning || m_startFailurePending || m_gatePending;
}

void TEncoder::StartFirst()
{
    if (stageRunning() || m_stages.isEmpty() || m_stopped)
        return;
    // A first stage whose tool is missing starts like any other: its start
    // fails, the stage ends as failed and counts, and the job goes on.
    m_currentIndex = 0;
    m_state = StateRunning;
    addRowForCurrentStage();
    startStage();
}

void TEncoder::StartNext()
{
    if (stageRunning() || m_stopped || m_currentIndex >= m_stages.size())
        return;
    if (m_state != StateDone) {
        StartFirst();
        return;
    }
    m_sourcesCleared = false;
    m_state = StateRunning;
    if (m_rowMode == RowMode::RowPerStage || m_currentRow < 0)
        addRowForCurrentStage();
    startStage();
}

void TEncoder::addRowForCurrentStage()
{
    if (!m_progressList)
        return;
    m_currentRow = m_progressList->addRow(CurrentDisplayName(), QStringLiteral("Running"),
                                          ProgressListModel::ImageRunning);
}

void TEncoder::startStage()
{
    if (waitForGate())
        return;
    const EncoderStage &stage = m_stages.at(m_currentIndex);
    m_lastLine.clear();
    m_stageLines.clear();
    m_reader = ConsoleReader();
    ++m_attempt;
    m_stallKill = false;
    m_process->setProgram(stage.executable);
    m_process->setArguments(SplitArguments(stage.arguments));
    Q_EMIT stageStarted(m_currentIndex);
    if (startTooLong())
        return;
    m_process->start();
    LowerToolPriority(m_process->processId());
    m_lastActivity.start();
    m_lastProbe = m_activityProbe ? m_activityProbe(stage) : -1;
    if (m_stallTimeoutMs > 0)
        m_stallTimer->start();
}

// Verify, then publish: a job's Finish stage (the rename that gives its
// output the final name) waits for the gate, which checks the output first.
// The slot runs nothing meanwhile; its tool is not started until the answer.
bool TEncoder::waitForGate()
{
    const EncoderStage &stage = m_stages.at(m_currentIndex);
    if (!m_finishGate || stage.job < 0 || m_gatePassed == m_currentIndex ||
        StageRoleOf(stage) != StageRole::Finish)
        return false;
    m_gatePending = true;
    const quint64 attempt = ++m_attempt;
    const QPointer<TEncoder> self(this);
    // Always answered from the event loop, never from inside this call.
    m_finishGate(stage, [self, attempt](const QString &refusal) {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, attempt, refusal] {
                if (self)
                    self->gateAnswered(attempt, refusal);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void TEncoder::gateAnswered(quint64 attempt, const QString &refusal)
{
    if (attempt != m_attempt || !m_gatePending)
        return;
    m_gatePending = false;
    if (m_stopped)
        return;
    if (refusal.isEmpty()) {
        m_gatePassed = m_currentIndex;
        startStage();
        return;
    }
    endStage(StageEnd::Refused, -1, refusal);
}

// A command line longer than the system takes would fail in execve with a
// bare "Argument list too long": the stage fails before that, saying which
// limit its values passed (a tag value of megabytes does this).
bool TEncoder::startTooLong()
{
    const CommandSize size = commandSize(m_process->program(), m_process->arguments(),
                                         CommandSize{m_environmentBytes, m_environmentLongest});
    const qint64 systemLimit = ::sysconf(_SC_ARG_MAX);
    QString reason;
    if (size.longest > MaxArgumentBytes) {
        reason = QStringLiteral("a value on its command line is too long (") +
                 QString::number(size.longest - 1) + QStringLiteral(" bytes; the system takes at most ") +
                 QString::number(MaxArgumentBytes - 1) + QStringLiteral(" bytes in one argument)");
    } else if (systemLimit > 0 && size.total > systemLimit) {
        reason = QStringLiteral("its command line is too long (") + QString::number(size.total) +
                 QStringLiteral(" bytes with the environment; the system takes at most ") +
                 QString::number(systemLimit) + QStringLiteral(" bytes)");
    }
    if (reason.isEmpty())
        return false;
    endStageLater(StageEnd::CommandTooLong, reason);
    return true;
}

void TEncoder::readOutput()
{
    const QByteArray chunk = m_process->readAll();
    if (chunk.isEmpty())
        return;
    m_lastActivity.start();
    const QVector<HandedLine> lines = m_reader.feed(chunk);
    for (const HandedLine &line : lines)
        m_captured.add(line);
    keepStageLines(lines);
    // One parse per chunk: the status shows the line as it stands now.
    OnLine(lines.last().text);
}

// The last lines of the running stage, for the check of what it did.
void TEncoder::keepStageLines(const QVector<HandedLine> &lines)
{
    constexpr int Kept = 16;
    for (const HandedLine &line : lines) {
        if (line.continuesPrevious && !m_stageLines.isEmpty())
            m_stageLines.last() = line.text;
        else
            m_stageLines.append(line.text);
    }
    if (m_stageLines.size() > Kept)
        m_stageLines.erase(m_stageLines.begin(), m_stageLines.end() - Kept);
}

void TEncoder::OnLine(const QString &line)
{
    m_lastLine = trimControls(line);
    if (!m_progressList || m_currentRow < 0)
        return;
    const QString text = CurrentLabel() + QLatin1Char(' ') + QString::number(Progress()) +
                         QLatin1Char('%');
    m_progressList->setStatus(m_currentRow, text);
}

int TEncoder::Progress() const
{
    if (m_lastLine.isEmpty() || m_process->state() == QProcess::NotRunning)
        return 0;
    return m_progressFunction(CurrentKind(), m_lastLine, CurrentDuration());
}

void TEncoder::processFinished(int exitCode, QProcess::ExitStatus status)
{
    readOutput();
    m_stallTimer->stop();
    if (m_stopRequested) {
        m_stopRequested = false;
        endStage(StageEnd::Stopped, 0, {});
    } else if (m_stallKill) {
        endStage(StageEnd::Stalled, 0, QString::number(m_stallTimeoutMs / 1000.0, 'f', 1));
    } else if (status == QProcess::CrashExit) {
        endStage(StageEnd::Crashed, exitCode, {});
    } else {
        endStage(StageEnd::Exited, exitCode, {});
    }
}

void TEncoder::processError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return;
    // QProcess reports this from inside start() or from its own notifier.
    endStageLater(StageEnd::StartFailed, m_process->errorString());
}

// A stage that never ran ends from the event loop, never from inside the
// call that tried to start it.
void TEncoder::endStageLater(StageEnd how, const QString &reason)
{
    m_stallTimer->stop();
    m_startFailurePending = true;
    const quint64 attempt = m_attempt;
    QMetaObject::invokeMethod(
        this, [this, attempt, how, reason] {
            if (attempt != m_attempt || !m_startFailurePending)
                return;
            m_startFailurePending = false;
            endStage(how, -1, reason);
        },
        Qt::QueuedConnection);
}

void TEncoder::OnEnd(int exitCode)
{
    endStage(StageEnd::Exited, exitCode, {});
}

void TEncoder::endStage(StageEnd how, int code, const QString &reason)
{
    m_stallTimer->stop();
    Q_EMIT stageEnded();
    const bool inList = m_currentIndex >= 0 && m_currentIndex < m_stages.size();
    QString detail = reason;
    if (inList && how == StageEnd::Exited && code == 0 && m_stageCheck && !m_stopped) {
        const QString problem = m_stageCheck(m_stages.at(m_currentIndex), m_stageLines);
        if (!problem.isEmpty()) {
            how = StageEnd::CheckFailed;
            detail = problem;
        }
    }
    showStageResult(how, code, detail);
    if (inList)
        Q_EMIT stageOutcome(m_currentIndex, how == StageEnd::Stopped
                                                ? QStringLiteral("Stopped")
                                                : failureText(how, code, detail));
    if (inList)
        deleteTempFiles(m_stages.at(m_currentIndex));
    m_state = StateIdle;
    if (m_stopped)
        return;
    if (inList) {
        const int job = m_stages.at(m_currentIndex).job;
        bool jobOver = lastStageOfJob();
        if (job >= 0 && stageFailed(how, code)) {
            reportFailure(how, code, detail);
            if (StageRoleOf(m_stages.at(m_currentIndex)) != StageRole::Decorate) {
                skipRestOfJob();
                jobOver = true;
            }
        }
        if (job >= 0 && jobOver)
            Q_EMIT jobEnded(job);
    }
    ++m_currentIndex;
    if (m_currentIndex < m_stages.size()) {
        if (m_rowMode == RowMode::RowPerStage)
            addRowForCurrentStage();
        m_state = StateRunning;
        startStage();
        return;
    }
    m_sourcesCleared = true;
    m_state = StateDone;
    Q_EMIT finished();
}

bool TEncoder::stageFailed(StageEnd how, int code) const
{
    switch (how) {
    case StageEnd::Exited:
        return code != 0;
    case StageEnd::Stopped:
        return false;
    default:
        return true;
    }
}

// What went wrong with the current stage, as the main log and the job's
// verdict say it: "[lame] Exit code: 1", "[ffmpeg] Stalled: ...".
QString TEncoder::failureText(StageEnd how, int code, const QString &reason) const
{
    const QString tool = QLatin1Char('[') +
                         QFileInfo(m_stages.value(m_currentIndex).executable).fileName() +
                         QStringLiteral("] ");
    switch (how) {
    case StageEnd::Exited:
        return tool + QStringLiteral("Exit code: ") + QString::number(quint32(code));
    case StageEnd::Crashed:
        return tool + QStringLiteral("Ended by signal ") + QString::number(code);
    case StageEnd::StartFailed:
        return tool + QStringLiteral("Could not start: ") + reason;
    case StageEnd::CommandTooLong:
        return tool + QStringLiteral("Not started: ") + reason;
    case StageEnd::Stalled:
        return tool + QStringLiteral("Stalled: no output and no progress for ") + reason +
               QStringLiteral(" s; stopped");
    case StageEnd::CheckFailed:
    case StageEnd::Refused:
        return reason;
    case StageEnd::Stopped:
        break;
    }
    return QString();
}

// The main log says which stage of which entry failed, with the tool's last
// output lines, and the job learns why.
void TEncoder::reportFailure(StageEnd how, int code, const QString &reason)
{
    const EncoderStage &stage = m_stages.at(m_currentIndex);
    if (how == StageEnd::Refused) {
        // The gate gave the job its verdict already.
        writeMain(stage.displayName + QStringLiteral(": its output is not given its final name: ") +
                  reason + QLatin1Char('.'));
        return;
    }
    const bool fatal = StageRoleOf(stage) != StageRole::Decorate;
    const QString detail = failureText(how, code, reason);
    writeMain(stage.displayName + QStringLiteral(": ") + stage.label + QStringLiteral(" failed: ") +
              detail +
              (fatal ? QStringLiteral("; the rest of its job is skipped.") : QStringLiteral(".")));
    if (how != StageEnd::StartFailed && how != StageEnd::CommandTooLong)
        writeLastOutputLines();
    Q_EMIT jobStageFailed(stage.job, stage.label, detail, fatal);
}

void TEncoder::writeLastOutputLines()
{
    const QStringList lines = m_captured.tail(QuotedOutputLines + 1);
    QStringList quoted;
    for (int i = int(lines.size()) - 1; i >= 0 && quoted.size() < QuotedOutputLines; --i) {
        const QString line = lines.at(i).trimmed();
        if (!line.isEmpty())
            quoted.prepend(line);
    }
    for (const QString &line : std::as_const(quoted))
        writeMain(QStringLiteral("    ") + line);
}

bool TEncoder::lastStageOfJob() const
{
    const int next = m_currentIndex + 1;
    return next >= m_stages.size() || m_stages.at(next).job != m_stages.at(m_currentIndex).job;
}

// The job's later stages never run: each counts as an ended step (the run's
// total stays reachable) and gives up the temporary files it would have
// deleted.
void TEncoder::skipRestOfJob()
{
    while (!lastStageOfJob()) {
        ++m_currentIndex;
        deleteTempFiles(m_stages.at(m_currentIndex));
        Q_EMIT stageEnded();
    }
}

void TEncoder::showStageResult(StageEnd how, int code, const QString &reason)
{
    QString status = QStringLiteral("Error");
    if (how == StageEnd::Stopped)
        status = QStringLiteral("Stopped");
    else if (how == StageEnd::Exited && code == 0)
        status = QStringLiteral("Done ") + CurrentLabel().toLower();
    else if (how != StageEnd::Refused)
        writeMain(failureText(how, code, reason));
    if (!m_progressList || m_currentRow < 0)
        return;
    m_progressList->setStatus(m_currentRow, status);
    m_progressList->setStateImage(m_currentRow, how == StageEnd::Exited && code == 0
                                                    ? ProgressListModel::ImageDone
                                                    : ProgressListModel::ImageError);
}

void TEncoder::deleteTempFiles(const EncoderStage &stage)
{
    if (stage.tempFiles.isEmpty())
        return;
    const QStringList parts = stage.tempFiles.split(TempFileSeparator);
    for (const QString &path : parts) {
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists() || info.isDir())
            continue;
        const bool deleted = QFile::remove(path);
        if (m_log) {
            m_log->writeLog(LogChannel::Deletion,
                            (deleted ? QStringLiteral("Encoder deleted: ")
                                     : QStringLiteral("Encoder failed to delete: ")) +
                                path);
        }
    }
}

void TEncoder::writeMain(const QString &line)
{
    if (m_log)
        m_log->writeLog(LogChannel::Main, line);
}

// --- stopping ---

void TEncoder::StopSlot()
{
    RequestStop();
    FinishStop();
}

void TEncoder::RequestStop()
{
    if (!stageRunning())
        return;
    m_stopped = true;
    m_sourcesCleared = true;
    m_state = StateIdle;
    if (m_gatePending) {
        // Nothing runs: the stage waiting for its gate ends as stopped.
        m_gatePending = false;
        ++m_attempt;
        endStage(StageEnd::Stopped, 0, {});
        return;
    }
    if (m_startFailurePending) {
        // Nothing runs: the stage that could not start ends as stopped now.
        m_startFailurePending = false;
        ++m_attempt;
        endStage(StageEnd::Stopped, 0, {});
        return;
    }
    m_stopRequested = true;
    m_stoppedPid = m_process->processId();
    SignalToolGroup(m_stoppedPid, SIGTERM, true);
}

void TEncoder::checkStall()
{
    if (m_stallTimeoutMs <= 0 || m_stallKill || m_process->state() == QProcess::NotRunning ||
        m_currentIndex >= m_stages.size())
        return;
    const qint64 probe = m_activityProbe ? m_activityProbe(m_stages.at(m_currentIndex)) : -1;
    if (probe != m_lastProbe) {
        m_lastProbe = probe;
        m_lastActivity.start();
        return;
    }
    if (m_lastActivity.elapsed() < m_stallTimeoutMs)
        return;
    // The tool gets SIGTERM, then SIGKILL after the grace period; its end
    // comes through processFinished as any other and reads as stalled.
    m_stallKill = true;
    m_stallTimer->stop();
    const qint64 pid = m_process->processId();
    SignalToolGroup(pid, SIGTERM, true);
    const quint64 attempt = m_attempt;
    QTimer::singleShot(m_stopGraceMs, this, [this, attempt, pid] {
        if (attempt == m_attempt && m_process->state() != QProcess::NotRunning)
            SignalToolGroup(pid, SIGKILL, true);
    });
}

void TEncoder::FinishStop()
{
    FinishStop(QDeadlineTimer(m_stopGraceMs));
}

void TEncoder::FinishStop(QDeadlineTimer deadline)
{
    if (m_stoppedPid <= 0)
        return;
    const qint64 pid = m_stoppedPid;
    m_stoppedPid = 0;
    if (m_process->state() != QProcess::NotRunning &&
        !m_process->waitForFinished(int(qMax<qint64>(deadline.remainingTime(), 0)))) {
        SignalToolGroup(pid, SIGKILL, true);
        m_process->waitForFinished(5000);
    }
    // Whatever the tool started in its group and left behind goes too. The
    // group keeps its id while any member lives, so the id is only signalled
    // while one does.
    if (ToolGroupAlive(pid)) {
        SignalToolGroup(pid, SIGKILL, false);
        WaitToolGroupGone(pid, QDeadlineTimer(2000));
    }
}
