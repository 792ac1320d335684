#pragma once

#include "intake/ProbeProcess.h"

// The probe tool's stream indexes of a source's audio streams, in file order
// (ffprobe, INI output, streams and format). The output is kept as
// WorkFolder + "/fileinfo.ini".
class TFileInfo : public TProbe
{
    Q_OBJECT
public:
    TFileInfo(const QString &sourcePath, const QString &workFolder, const QString &toolPath);

    QString WorkFolder;
    QStringList AudioStreamIndexes;

    QString ArgumentString() const override;

protected:
    void Complete(const QStringList &lines) override;
};
