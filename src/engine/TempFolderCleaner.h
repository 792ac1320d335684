#pragma once

#include <QString>

class LogWriter;

// The name of the CD ripper's sub-folder of the temporary folder.
QString RipStageFolderName(); // "RipStage"

// Cleans a temporary folder of the program's scratch files, logging each
// deletion. In a work folder of the program's own (IsWorkFolder: its
// "window-<pid>" or "batch-<pid>" folder) every file goes, sub-folders are
// named on the main log and left; with includeRipStage the files of its
// "RipStage" sub-folder go too (at start-up and on closing). In any other folder
// (the temporary folder itself) only the user's own GUID-named files
// (IsScratchFileName) go; nothing else found there is touched. Nothing is
// deleted in a refused folder (the home, settings or program folder, one
// that is not the user's own) or when the text is empty. Answers the number
// of files deleted.
int CleanTempFolder(const QString &tempFolder, const QString &programFolder,
                    bool includeRipStage, LogWriter *log);

// On closing: cleans a work folder as above, RipStage included, then removes
// it with whatever is left in it. Nothing happens to a folder that is not a
// work folder. Answers the number of files deleted.
int RemoveWorkFolder(const QString &workFolder, const QString &programFolder, LogWriter *log);
