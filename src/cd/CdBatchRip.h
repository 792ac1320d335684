#pragma once

#include "cd/CdRipSession.h"

#include <QList>
#include <QStringList>

#include <functional>

struct GeneralSettings;
class LogWriter;

// The disc part of a batch run (--cd): reads the table of contents, marks
// the chosen tracks and rips them with the stored CD settings, printing
// progress lines. The conversion that follows is the batch run's own.
class CdBatchRip : public QObject
{
    Q_OBJECT
public:
    using Print = std::function<void(const QString &)>;
    CdBatchRip(LogWriter *log, Print progress, QObject *parent = nullptr);

    // Reads the disc, looks it up (the CDDB server of the settings) and
    // builds one record per row, selecting the chosen tracks (all when none
    // are given). Empty on success, else the reason ("No track 7 on the disc
    // (tracks 1 to 3).").
    QString readDisc(const QString &source, const QList<int> &chosen,
                     const GeneralSettings &settings, const QString &tempFolder);
    // The table of contents as the dry run prints it.
    QStringList tocLines() const;
    // Rips the selected tracks, running an event loop until the last one
    // ended or stop() was called; then verifies them with AccurateRip.
    // Answers the number of tracks that could not be ripped.
    int rip(const GeneralSettings &settings);
    void stop();
    bool stopped() const { return m_stopped; }

    const QVector<TTrackInfo> &tracks() const { return m_session.tracks(); }
    int selectedCount() const;
    // Ripped tracks the AccurateRip database knows and does not confirm.
    int notAccurateCount() const;

private:
    CdRipSession m_session;
    LogWriter *m_log = nullptr;
    Print m_print;
    QString m_source;
    bool m_stopped = false;
    int m_lastReported = -1;
};
