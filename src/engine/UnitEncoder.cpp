#include "engine/UnitEncoder.h"

#include "app/LogWriter.h"
#include "engine/ProgressListModel.h"
#include "engine/ProgressParsers.h"
#include "engine/ToolProcess.h"
#include "common/CommandLine.h"

#include <QFile>
#include <QFileInfo>

#include <signal.h>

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

} // namespace

TEncoder::TEncoder(QObject *parent) : QObject(parent), m_process(new QProcess(this))
{
    PrepareToolProcess(*m_process);
    connect(m_process, &QProcess::readyRead, this, &TEncoder::readOutput);
    connect(m_process, &QProcess::finished, this, &TEncoder::processFinished);
    connect(m_process, &QProcess::errorOccurred, this, &TEncoder::processError);
    setProgressFunction({});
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
    return m_process->state() != QProcess::NotRunning || m_startFailurePending;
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

void TEncoder::addRowForCurrentStage()
{
    if (!m_progressList)
        return;
    m_currentRow = m_progressList->addRow(CurrentDisplayName(), QStringLiteral("Running"),
                                          ProgressListModel::ImageRunning);
}

void TEncoder::startStage()
{
    const EncoderStage &stage = m_stages.at(m_currentIndex);
    m_lastLine.clear();
    m_reader = ConsoleReader();
    ++m_attempt;
    m_process->setProgram(stage.executable);
    m_process->setArguments(SplitArguments(stage.arguments));
    Q_EMIT stageStarted(m_currentIndex);
    m_process->start();
}

void TEncoder::readOutput()
{
    const QByteArray chunk = m_process->readAll();
    if (chunk.isEmpty())
        return;
    const QVector<HandedLine> lines = m_reader.feed(chunk);
    for (const HandedLine &line : lines)
        m_captured.add(line);
    // One parse per chunk: the status shows the line as it stands now.
    OnLine(lines.last().text);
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
    if (m_stopRequested) {
        m_stopRequested = false;
        endStage(StageEnd::Stopped, 0, {});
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
    // QProcess reports this from inside start() or from its own notifier;
    // the stage ends later from the event loop.
    m_startFailurePending = true;
    const quint64 attempt = m_attempt;
    const QString reason = m_process->errorString();
    QMetaObject::invokeMethod(
        this, [this, attempt, reason] {
            if (attempt != m_attempt || !m_startFailurePending)
                return;
            m_startFailurePending = false;
            endStage(StageEnd::StartFailed, -1, reason);
        },
        Qt::QueuedConnection);
}

void TEncoder::OnEnd(int exitCode)
{
    endStage(StageEnd::Exited, exitCode, {});
}

void TEncoder::endStage(StageEnd how, int code, const QString &reason)
{
    Q_EMIT stageEnded();
    showStageResult(how, code, reason);
    if (m_currentIndex >= 0 && m_currentIndex < m_stages.size())
        deleteTempFiles(m_stages.at(m_currentIndex));
    m_state = StateIdle;
    if (m_stopped)
        return;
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

void TEncoder::showStageResult(StageEnd how, int code, const QString &reason)
{
    const QString tool = QLatin1Char('[') +
                         QFileInfo(m_stages.value(m_currentIndex).executable).fileName() +
                         QStringLiteral("] ");
    QString status = QStringLiteral("Error");
    switch (how) {
    case StageEnd::Exited:
        if (code == 0)
            status = QStringLiteral("Done ") + CurrentLabel().toLower();
        else
            writeMain(tool + QStringLiteral("Exit code: ") + QString::number(quint32(code)));
        break;
    case StageEnd::Crashed:
        writeMain(tool + QStringLiteral("Ended by signal ") + QString::number(code));
        break;
    case StageEnd::StartFailed:
        writeMain(tool + QStringLiteral("Could not start: ") + reason);
        break;
    case StageEnd::Stopped:
        status = QStringLiteral("Stopped");
        break;
    }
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

void TEncoder::FinishStop()
{
    if (m_stoppedPid <= 0)
        return;
    const qint64 pid = m_stoppedPid;
    m_stoppedPid = 0;
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(m_stopGraceMs)) {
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
