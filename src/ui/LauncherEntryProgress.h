#pragma once

#include "engine/RunInterfaces.h"

#include <QString>

// The run's progress on the desktop's launcher: the Unity launcher-entry
// signal ("progress" and "progress-visible") on the session bus. Without a
// session bus nothing is sent and nothing waits.
class LauncherEntryProgress : public TaskbarProgress
{
public:
    // appUri: "application://" + the program's desktop file name.
    explicit LauncherEntryProgress(const QString &appUri);

    void setState(State state) override;
    void setValue(qint64 completed, qint64 total) override;

    // The application URI of the running program's desktop entry.
    static QString DefaultAppUri();

private:
    void send(const QVariantMap &properties);

    QString m_appUri;
    bool m_visible = false;
};
