#pragma once

#include "intake/ProbeProcess.h"

// The type of a source's embedded picture as the picture tool reports it:
// "jpg", "png", "bmp", "gif", or "fff" when the tool prints nothing.
class TImageTypeExtractor : public TProbe
{
    Q_OBJECT
public:
    TImageTypeExtractor(const QString &sourcePath, const QString &toolPath);

    QString ImageType;

    QString ArgumentString() const override;

protected:
    void Complete(const QStringList &lines) override;
};

// The picture tool's argument strings begin with two quoted single blanks.
QString PictureToolArgumentsPrefix();
