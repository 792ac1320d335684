#pragma once

#include <QString>

// The GUID names of the files a run writes: its temporary WAVs and the
// intermediate files its tools write in the output folders. A GUID is in its
// registry form, braces and upper case: "{8-4-4-4-12}".

// A fresh temporary WAV: temporary folder + "/" + a new GUID + ".wav".
QString NewTemporaryWav(const QString &tempFolder);

// A fresh intermediate file: folder + "/" + a new GUID + extension. The tools
// of a job (or of the merge, or the picture tool) write under this name,
// which no other job or run uses, in the final file's own folder, so that
// the rename stage's move to the final name is one atomic step.
QString NewIntermediateOutputPath(const QString &folder, const QString &extension);
