#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// Runs one inner tool (argv, no shell, the null device as input) until it ends,
// handing its standard output and standard error to the callbacks as they
// arrive. Returns the exit code, or -1 when it could not start or crashed.
struct ChildCallbacks {
    std::function<void(const QByteArray &)> onStdout;
    std::function<void(const QByteArray &)> onStderr;
};
int RunChild(const QString &program, const QStringList &args, const ChildCallbacks &callbacks,
             QString *startError = nullptr);

// Collects the last few lines of a stream (an inner tool's messages), so that a
// failure can be explained without copying the whole log.
class LineTail
{
public:
    explicit LineTail(int keep = 6) : m_keep(keep) {}
    void add(const QByteArray &chunk);
    QStringList lines() const;
    // Every complete line seen so far is passed to this, too.
    std::function<void(const QString &)> onLine;

private:
    void push(const QString &line);
    int m_keep;
    QByteArray m_partial;
    QStringList m_lines;
};
