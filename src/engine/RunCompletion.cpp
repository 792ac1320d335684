// The end of a run: completion, output verification, the speed line, the
// post-encode action, and Stop.
#include "engine/RunScheduler.h"

#include "app/LogWriter.h"
#include "app/PlatformActions.h"
#include "app/UserPrompt.h"
#include "common/TextHelpers.h"
#include "engine/OutputVerifier.h"
#include "engine/SlotStarter.h"
#include "engine/UnitEncoder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

// Rounds to the nearest whole number, halves away from zero, and groups the digits with the system
// locale's separator. A value that rounds to 0, such as 0.4, gives an empty text. The sign is put
// back last, so it never counts as a digit in the grouping.
QString FormatSpeedNumber(double value)
{
    const long long whole = std::llround(value);
    if (whole == 0)
        return QString();
    const QString digits = QString::number(std::llabs(whole));
    const QString separator = QLocale::system().groupSeparator();
    QString grouped;
    for (int i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever a multiple of three digits is left: for "12345" that is at
        // i = 2, giving 12 and 345. The i > 0 test keeps "123" from starting with a separator.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += separator;
        grouped += digits.at(i);
    }
    return whole < 0 ? QLatin1Char('-') + grouped : grouped;
}

// Shared by CompleteRun and Stop. Each timer is stopped before the values are reset, so no later
// tick can follow the reset.
void RunScheduler::finishProgressDisplay()
{
    m_positionTimer.stop();
    setCaption(title());
    setPosition(0);
    if (m_taskbar) {
        m_taskbar->setValue(0, 100);
        m_taskbar->setState(TaskbarProgress::State::None);
    }
    m_clockTimer.stop();
    setTimeText(QStringLiteral("00:00:00"));
}

// Collects what each slot's capture has spooled, in slot order, with the merge slot's lines kept
// apart. Does nothing without a report writer or when the settings ask for no logs.
void RunScheduler::writeSlotLogs()
{
    if (!m_reports || m_settings.doNotKeepLogs)
        return;
    SlotOutputs data;
    data.slotLines.reserve(SlotCount);
    for (const TEncoder *encoder : m_slots)
        data.slotLines.append(encoder->Capture().spooled());
    data.mergeLines = m_mergeSlot->Capture().spooled();
    m_reports->writeSlotLogs(data);
}

void RunScheduler::CompleteRun()
{
    // From here on Stop refuses, since it accepts only Running and Merging.
    setState(RunState::Completing);
    finishProgressDisplay();
    const QString sound = QDir(m_settings.programFolder).filePath(QStringLiteral("done.wav"));
    if (m_settings.playSound && m_desktop && !m_settings.programFolder.isEmpty() &&
        QFileInfo(sound).isFile())
        m_desktop->playSound(sound);
    writeSlotLogs();
    Q_EMIT runViewLeft();
    Q_EMIT logWindowReloadRequested();
    if (m_settings.clearListAfter)
        Q_EMIT fileListClearRequested();
    CleanTempFolder(false);
    runPostAction();
    // Cleared only after the post action, because reportSpeed divides by it.
    m_elapsed = 0;
    // The signals and the post action above may have changed the state; Idle is set only when the
    // run is still completing, so a newer state is not overwritten.
    if (m_state == RunState::Completing)
        setState(RunState::Idle);
}

void RunScheduler::reportSpeed()
{
    // A run shorter than one second counts as one, which keeps the division below from dividing by
    // zero. With a total of 3600 and 120 elapsed the speed is 30.
    m_elapsed = qMax<qint64>(m_elapsed, 1);
    const QString speed = FormatSpeedNumber(double(m_run.totalDuration) / double(m_elapsed));
    const QString tail = speed + QStringLiteral(" (Converted ") + FormatHms(m_run.totalDuration) +
                         QStringLiteral(" in ") + FormatHms(m_elapsed) + QStringLiteral(").");
    if (m_prompt)
        m_prompt->balloon(title(), title() + QStringLiteral(" converted files with speed of x") + tail);
    writeMain(title() + QStringLiteral(" converted files with speed x") + tail);
    writeMain(QString());
}

// Only the two actions that leave the program open go through VerifyOutputs, the speed line and
// the compression report. The others just save the settings and then act.
void RunScheduler::runPostAction()
{
    const PostEncodeAction action = m_settings.postAction;
    if (action == PostEncodeAction::DoNothing || action == PostEncodeAction::OpenOutputFolder) {
        // The speed is reported only when no job failed its verification.
        if (VerifyOutputs())
            reportSpeed();
        if (m_reports) {
            m_reports->saveSettings();
            m_reports->writeCompressionReport(m_run.reportedPairs());
        }
        if (action == PostEncodeAction::OpenOutputFolder && !m_settings.sameAsSource)
            OpenOutputFolder();
        return;
    }
    // Saved before the action, since closing or powering off may end the program.
    if (m_reports)
        m_reports->saveSettings();
    switch (action) {
    case PostEncodeAction::Close:
        Q_EMIT closeRequested();
        break;
    case PostEncodeAction::ShutdownPC:
        if (m_power)
            m_power->powerOff();
        break;
    case PostEncodeAction::RestartPC:
        if (m_power)
            m_power->reboot();
        break;
    case PostEncodeAction::LogOff:
        if (m_power)
            m_power->logOff();
        break;
    default:
        break;
    }
}

// Turns the verdicts already given into log lines and one balloon; it decodes nothing itself.
// Returns true when every job is Verified, which includes a run without jobs.
bool RunScheduler::VerifyOutputs()
{
    QString missing;
    for (JobRecord &job : m_run.jobs) {
        const QString &path = job.finalPath;
        if (job.verdict.state == OutputVerdict::State::Verified)
            continue;
        const QString name = QFileInfo(path).fileName();
        // Pending becomes Failed here, so the branches below have a reason to print.
        if (job.verdict.state == OutputVerdict::State::Pending) {
            // A job the slots never ended (nothing was dealt for it).
            job.verdict = OutputVerdict{OutputVerdict::State::Failed,
                                        QFileInfo::exists(path)
                                            ? QStringLiteral("it was not checked")
                                            : QStringLiteral("it was not created")};
        }
        // Three failures are told apart: no file at the final path, a file there that is not this
        // run's output, and an output that remains but failed its check.
        if (!QFileInfo::exists(path)) {
            writeMain(QStringLiteral("Cannot find output file ") + path);
            writeMain(QStringLiteral("    ") + job.verdict.reason);
            missing += QStringLiteral("\n\r-") + name;
        } else if (!job.verdict.remains) {
            // The file at that name is not this run's output (one that was
            // there before, or one another program put there).
            writeMain(QStringLiteral("Output file was not written: ") + path);
            writeMain(QStringLiteral("    ") + job.verdict.reason);
            missing += QStringLiteral("\n\r-") + name + QStringLiteral(" (") + job.verdict.reason +
                       QLatin1Char(')');
        } else {
            writeMain(QStringLiteral("Output file failed its check: ") + path);
            writeMain(QStringLiteral("    ") + job.verdict.reason);
            missing += QStringLiteral("\n\r-") + name + QStringLiteral(" (") + job.verdict.reason +
                       QLatin1Char(')');
        }
    }
    // Each failed job adds at least the line break and dash, so an empty text means none failed.
    if (missing.isEmpty()) {
        writeMain(title() + QStringLiteral(" could locate all the output files"));
        return true;
    }
    if (m_prompt) {
        m_prompt->balloon(title(), QStringLiteral("Following files could not be created: ") +
                                       missing +
                                       QStringLiteral("\n\r\n\rSee log for more detail."),
                          UserPrompt::Icon::Error);
    }
    return false;
}

void RunScheduler::OpenOutputFolder()
{
    const QString folder = m_settings.outputFolder;
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        if (m_desktop)
            m_desktop->openFolder(folder);
        return;
    }
    if (m_prompt) {
        m_prompt->message(QStringLiteral("Error"),
                          QStringLiteral("Cannot open output folder because it does not exist!"),
                          UserPrompt::Icon::Error);
    }
}

void RunScheduler::StopSlots()
{
    // Nothing more is built, and every tool gets SIGTERM first; then all of
    // them share one grace period, so sixteen slots stop as fast as one.
    m_buildTimer.stop();
    m_builder = nullptr;
    m_starter->cancel();
    for (TEncoder *encoder : m_slots)
        encoder->RequestStop();
    m_mergeSlot->RequestStop();
    // Made once, after all stop requests: time spent waiting for one slot is taken from what the
    // next ones have left.
    const QDeadlineTimer deadline(m_stopGraceMs);
    for (TEncoder *encoder : m_slots)
        encoder->FinishStop(deadline);
    // The merge tool too must be finished before partial outputs are removed, or it could still be
    // writing to one.
    m_mergeSlot->FinishStop(deadline);
    // What the stopped tools had half written never keeps a place in the
    // output folders.
    m_verifier->removePartialOutputs();
}

// Returns true only when a run was really stopped; without a prompt object it stops unasked.
bool RunScheduler::Stop()
{
    if (m_state != RunState::Running && m_state != RunState::Merging)
        return false;
    if (m_prompt && !m_prompt->askYesNo(QStringLiteral("Stop"), QStringLiteral("Stop encoding?"),
                                        UserPrompt::Icon::Question))
        return false;
    // The run went on while the question was open; when it ended meanwhile
    // there is nothing left to stop.
    if (m_state != RunState::Running && m_state != RunState::Merging)
        return false;
    m_positionTimer.stop();
    Q_EMIT runStopped();
    // Read before StopSlots, which stops the build timer and clears m_builder.
    const bool wasBuilding = buildingBesideRun();
    StopSlots();
    // Jobs still to be built never are; the command log keeps those that were.
    if (wasBuilding) {
        writeMain(BuildStoppedLine);
        writeCommandCounts();
        writeCommandLog();
    }

    finishProgressDisplay();
    m_elapsed = 0;
    setTotalProgressLabel(QStringLiteral("0% 0 steps of 0 total steps so far"));
    // Written after StopSlots, so the tools' last lines are included.
    writeSlotLogs();
    CleanTempFolder(false);
    Q_EMIT logWindowReloadRequested();
    Q_EMIT runViewLeft();
    setCaption(title());
    setState(RunState::Idle);
    // Of the post actions only this one follows a stopped run; closing, shutdown, restart and
    // log-off are left out.
    if (m_settings.postAction == PostEncodeAction::OpenOutputFolder)
        OpenOutputFolder();
    return true;
}
