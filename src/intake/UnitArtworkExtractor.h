#pragma once

#include "intake/ProbeProcess.h"

// Has the picture tool write a source's embedded picture to DestinationBase
// + "." + its image type. Reply is the tool's first line, "fff" when it
// printed nothing (no picture).
class TArtworkExtractor : public TProbe
{
    Q_OBJECT
public:
    TArtworkExtractor(const QString &sourcePath, const QString &toolPath,
                      const QString &destinationBase);

    QString DestinationBase;
    QString Reply;

    QString ArgumentString() const override;

protected:
    void Complete(const QStringList &lines) override;
};
