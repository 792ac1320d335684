#pragma once

#include "intake/ProbeProcess.h"

// The probe tool's whole report on a source (ffprobe, JSON output, streams
// and format), for the information window.
class TFFProbeInformer : public TProbe
{
    Q_OBJECT
public:
    TFFProbeInformer(const QString &sourcePath, const QString &toolPath);

    QStringList Lines;

    QString ArgumentString() const override;

protected:
    void Complete(const QStringList &lines) override;
};

// The argument string both JSON probes use.
QString FFProbeJsonArguments(const QString &sourcePath);
