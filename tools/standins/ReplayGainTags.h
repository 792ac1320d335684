#pragma once

#include <QString>

// ReplayGain 2.0 values as text ("-6.48 dB", "0.988553").
struct ReplayGainValues {
    QString trackGain;
    QString trackPeak;
    QString albumGain; // empty: not written
    QString albumPeak;
};

QString FormatGain(double db);
QString FormatPeak(double peak);

// Writes the values into the file's tags: MP4 freeform atoms
// (----:com.apple.iTunes:replaygain_*), elsewhere TagLib's REPLAYGAIN_* properties
// (ID3v2 TXXX, Vorbis comments, APE items). The file is tagged as a copy that
// replaces it in one step, so a failure leaves the original bytes; with
// keepTimestamp the modification time stays as it was.
bool WriteReplayGain(const QString &path, const ReplayGainValues &values, bool keepTimestamp,
                     QString *error);
