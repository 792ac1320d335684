#pragma once

#include <QString>

// An inner tool writes to a hidden file beside the requested output; only a
// complete result is moved to the requested name. A failure, or the stand-in
// being stopped with a signal, removes the partial file, so the requested path
// is either the whole result or what was there before.
class PartialOutput
{
public:
    // suffix: the extension the partial file keeps (some tools look at it).
    explicit PartialOutput(const QString &finalPath, const QString &suffix = QString());
    ~PartialOutput();
    PartialOutput(const PartialOutput &) = delete;
    PartialOutput &operator=(const PartialOutput &) = delete;

    const QString &path() const { return m_partial; }
    const QString &finalPath() const { return m_final; }
    // Moves the partial file over the final path (replacing it in one step).
    bool commit(QString *error);
    void discard();

private:
    QString m_final;
    QString m_partial;
    bool m_done = false;
};
