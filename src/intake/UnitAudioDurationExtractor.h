#pragma once

#include "intake/ProbeProcess.h"

// A source's duration read from the probe tool's stream sections (ffprobe,
// INI output, streams only): the fallback when libmediainfo knows none. The
// output is kept as WorkFolder + "/info.ini".
class TAudioDurationExtractor : public TProbe
{
    Q_OBJECT
public:
    TAudioDurationExtractor(const QString &sourcePath, const QString &workFolder,
                            const QString &toolPath);

    QString WorkFolder;
    double DurationMs = 0;

    QString ArgumentString() const override;

protected:
    void Complete(const QStringList &lines) override;
};
