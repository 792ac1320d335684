/*
 * Runs a child process to its end while handing its output to callbacks as it arrives, and splits
 * such output into lines. RunChild waits in a local event loop, and LineTail keeps the last few
 * lines of the chunks it is fed.
 */
#include "ChildRun.h"
#include "SignalCleanup.h"

#include <QEventLoop>
#include <QProcess>

int RunChild(const QString &program, const QStringList &args, const ChildCallbacks &callbacks,
             QString *startError)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    QEventLoop loop;
    // The data is read even without a callback, so it does not pile up in the process buffer.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        const QByteArray data = process.readAllStandardOutput();
        if (callbacks.onStdout)
            callbacks.onStdout(data);
    });
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        const QByteArray data = process.readAllStandardError();
        if (callbacks.onStderr)
            callbacks.onStderr(data);
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A process that fails to start never emits finished, so the loop must be ended here; after a
    // crash finished still follows.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    process.start(program, args);
    // If the start has already failed, quit came before exec and had no effect, so entering the
    // loop would wait forever.
    if (process.state() != QProcess::NotRunning || process.error() != QProcess::FailedToStart) {
        WatchChild(process.processId());
        loop.exec();
        UnwatchChild();
    }
    if (process.error() == QProcess::FailedToStart) {
        if (startError)
            *startError = process.errorString();
        return -1;
    }
    // Whatever is still buffered when the process ends.
    if (callbacks.onStdout)
        callbacks.onStdout(process.readAllStandardOutput());
    if (callbacks.onStderr)
        callbacks.onStderr(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

void LineTail::push(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return;
    if (onLine)
        onLine(trimmed);
    m_lines.append(trimmed);
    while (m_lines.size() > m_keep)
        m_lines.removeFirst();
}

void LineTail::add(const QByteArray &chunk)
{
    m_partial += chunk;
    int start = 0;
    for (int i = 0; i < m_partial.size(); ++i) {
        const char c = m_partial.at(i);
        // Progress output often ends in '\r' alone. For "\r\n" the empty piece in between is
        // dropped by push.
        if (c == '\n' || c == '\r') {
            push(QString::fromUtf8(m_partial.mid(start, i - start)));
            start = i + 1;
        }
    }
    // The unfinished rest stays as bytes, so a UTF-8 character split between chunks is decoded
    // whole later.
    m_partial.remove(0, start);
}

QStringList LineTail::lines() const
{
    QStringList all = m_lines;
    const QString partial = QString::fromUtf8(m_partial).trimmed();
    if (!partial.isEmpty())
        all.append(partial);
    // The partial line may make one too many, so the oldest is dropped.
    return all.mid(qMax(0, all.size() - m_keep));
}
