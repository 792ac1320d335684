#pragma once

#include <QString>

#include <memory>
#include <vector>

// EBU R128 loudness of decoded files (ffmpeg decodes to raw floats on a pipe,
// libebur128 measures), per file and over all of them as an album.
class LoudnessSession
{
public:
    LoudnessSession();
    ~LoudnessSession();
    LoudnessSession(const LoudnessSession &) = delete;
    LoudnessSession &operator=(const LoudnessSession &) = delete;

    // Measures one more file; false with *error when it cannot be decoded.
    bool add(const QString &path, QString *error);

    double trackLufs(int index) const;
    double trackPeak(int index) const; // highest sample, 1.0 = full scale
    double albumLufs() const;
    double albumPeak() const;

private:
    struct Measured;
    std::vector<std::unique_ptr<Measured>> m_files;
};
