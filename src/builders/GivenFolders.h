#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The folders named on batch mode's command line, each with the name its
// outputs go under. With the full folder tree under --out, batch mode
// mirrors what it was given instead of the whole absolute path: a file found in a given
// folder goes to <output folder>/<that folder's name>/<its relative folder>,
// a file given by itself (or a cue sheet's audio beside it) straight into the
// output folder. The window never sets it.
struct GivenFolder {
    QString path; // cleaned, absolute
    // The folder's name without the characters no output name holds, made
    // distinct among the given folders.
    QString name;
};

struct GivenFolders {
    bool mirrored = false;
    QVector<GivenFolder> folders;

    // The folders among the sources, in the order given: a folder inside
    // another given one adds nothing (its files keep the outer tree); a
    // second folder of a taken name gets "<name>_2" (then _3, ...).
    static GivenFolders of(const QStringList &sources);

    // The given folder that holds a source's folder (the outermost), or null.
    const GivenFolder *holding(const QString &sourceFolder) const;
};
