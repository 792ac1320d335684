#pragma once

#include "common/UnitTagTypes.h"
#include "intake/ProbeProcess.h"

// The ReplayGain values stored in a source's tags, as the probe tool reports
// them (ffprobe, JSON output).
class TRGInfoExtractor : public TProbe
{
    Q_OBJECT
public:
    TRGInfoExtractor(const QString &sourcePath, const QString &toolPath);

    TRGInfo Values;

    QString ArgumentString() const override;

protected:
    void Complete(const QStringList &lines) override;
};
