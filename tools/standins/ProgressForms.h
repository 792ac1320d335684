#pragma once

#include <QString>

// The progress line of each real tool, in the form SonicMill's progress parser
// for that tool reads. Numbers are written without padding blanks.
namespace ProgressForms {

// "[42%] 00:01.050/00:02.500"
QString Fdk(int percent, double doneSeconds, double totalSeconds);
// "Progress: 42%"
QString Fhg(int percent);
// "Processed 1 seconds..." (whole seconds of audio done)
QString Nero(double doneSeconds);
// "[42.0%] 0:01.050/0:02.500"
QString Qaac(int percent, double doneSeconds, double totalSeconds);
// "42%"
QString Wma(int percent);
// "[42.0%]"
QString Dca(int percent);
// "Encoding 042% ...": the percentage fills columns 10 to 12.
QString Tta(int percent, double doneSeconds, double totalSeconds);

} // namespace ProgressForms
