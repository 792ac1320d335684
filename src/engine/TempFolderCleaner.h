#pragma once

#include <QString>

class LogWriter;

// The name of the CD ripper's sub-folder of the temporary folder.
QString RipStageFolderName(); // "RipStage"

// Deletes every file in the temporary folder, whatever its extension, and
// logs each deletion; sub-folders are left alone. With includeRipStage the
// files of the "RipStage" sub-folder go too (at start-up and on closing).
// Nothing is deleted when the temporary folder is the program folder or its
// text is empty. Answers the number of files deleted.
int CleanTempFolder(const QString &tempFolder, const QString &programFolder,
                    bool includeRipStage, LogWriter *log);
