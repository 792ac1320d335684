/*
 * Gives an encode a temporary name and then either renames the result or deletes it. Whichever
 * happens first sets m_done, which turns later calls, including the destructor's, into no-ops.
 */
#include "PartialOutput.h"
#include "SignalCleanup.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

PartialOutput::PartialOutput(const QString &finalPath, const QString &suffix) : m_final(finalPath)
{
    const QFileInfo info(finalPath);
    // The same directory keeps the rename within one file system.
    m_partial = info.path() + QStringLiteral("/.") +
                QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part") + suffix;
    // Registered before any tool can create the file.
    WatchPartialFile(m_partial);
}

PartialOutput::~PartialOutput()
{
    discard();
}

bool PartialOutput::commit(QString *error)
{
    if (m_done)
        return false;
    const QByteArray from = QFile::encodeName(m_partial);
    const QByteArray to = QFile::encodeName(m_final);
    // std::rename replaces an existing file on Linux, where QFile::rename would refuse.
    if (std::rename(from.constData(), to.constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        discard();
        return false;
    }
    m_done = true;
    UnwatchPartialFile();
    return true;
}

void PartialOutput::discard()
{
    if (m_done)
        return;
    QFile::remove(m_partial);
    m_done = true;
    UnwatchPartialFile();
}
