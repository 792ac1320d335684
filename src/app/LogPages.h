#pragma once

#include <QString>

// The pages of the log window, in their order, and the file behind each.
enum class LogPage { Main, Encoders, Deleted, CommandLines, Compression, Merge };
constexpr int LogPageCount = 6;

// The page's tab caption: "Main", "Encoders", "Deleted", "Command lines",
// "Compression", "Merge".
QString LogPageCaption(LogPage page);
// The log file the page shows, in the settings folder; slot (1 to 16) picks
// the file of the "Encoders" page.
QString LogPageFileName(LogPage page, int slot);
// The name proposed when the page is saved: "Main.txt", "Encoder<n>.txt",
// "Deleted.txt", "CMD.txt", "Comp.txt", "merge.txt".
QString LogPageSaveName(LogPage page, int slot);
// "Encoder <n> output", the slot's entry in the "Encoders" page's list.
QString EncoderOutputCaption(int slot);
