#include "LoudnessSession.h"

#include "ChildRun.h"
#include "FfmpegEncode.h"

#include <ebur128.h>
#include <taglib/fileref.h>
#include <taglib/tfile.h>

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

struct StateDeleter {
    void operator()(ebur128_state *state) const { ebur128_destroy(&state); }
};
using StatePtr = std::unique_ptr<ebur128_state, StateDeleter>;

// Channels and rate to decode at: the file's own when TagLib can tell them.
void decodeShape(const QString &path, unsigned *channels, unsigned long *rate)
{
    *channels = 2;
    *rate = 48000;
    const TagLib::FileRef ref(QFile::encodeName(path).constData());
    if (ref.isNull() || !ref.audioProperties())
        return;
    if (ref.audioProperties()->channels() > 0)
        *channels = static_cast<unsigned>(ref.audioProperties()->channels());
    if (ref.audioProperties()->sampleRate() > 0)
        *rate = static_cast<unsigned long>(ref.audioProperties()->sampleRate());
}

} // namespace

struct LoudnessSession::Measured {
    StatePtr state;
    double peak = 0;
};

LoudnessSession::LoudnessSession() = default;
LoudnessSession::~LoudnessSession() = default;

bool LoudnessSession::add(const QString &path, QString *error)
{
    unsigned channels = 0;
    unsigned long rate = 0;
    decodeShape(path, &channels, &rate);
    StatePtr state(ebur128_init(channels, rate, EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK));
    if (!state) {
        *error = QStringLiteral("cannot measure %1 channels at %2 Hz").arg(channels).arg(rate);
        return false;
    }
    const QStringList args = {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                              QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                              FfmpegFileUrl(path), QStringLiteral("-map"), QStringLiteral("0:a:0"),
                              QStringLiteral("-ac"), QString::number(channels), QStringLiteral("-ar"),
                              QString::number(rate), QStringLiteral("-c:a"), QStringLiteral("pcm_f32le"),
                              QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("pipe:1")};
    const int frameBytes = static_cast<int>(channels * sizeof(float));
    QByteArray pending;
    bool fed = true;
    LineTail messages;
    const int exitCode = RunChild(
        QStringLiteral("ffmpeg"), args,
        {[&](const QByteArray &data) {
             pending += data;
             const int frames = pending.size() / frameBytes;
             if (frames == 0)
                 return;
             std::vector<float> samples(static_cast<size_t>(frames) * channels);
             std::copy_n(pending.constData(), static_cast<size_t>(frames) * frameBytes,
                         reinterpret_cast<char *>(samples.data()));
             fed = fed && ebur128_add_frames_float(state.get(), samples.data(),
                                                   static_cast<size_t>(frames)) == EBUR128_SUCCESS;
             pending.remove(0, frames * frameBytes);
         },
         [&](const QByteArray &data) { messages.add(data); }});
    if (exitCode != 0 || !fed) {
        *error = QStringLiteral("ffmpeg could not decode it");
        if (!messages.lines().isEmpty())
            *error += QStringLiteral(": ") + messages.lines().join(QStringLiteral(" / "));
        return false;
    }
    auto measured = std::make_unique<Measured>();
    for (unsigned c = 0; c < channels; ++c) {
        double channelPeak = 0;
        if (ebur128_sample_peak(state.get(), c, &channelPeak) == EBUR128_SUCCESS)
            measured->peak = std::max(measured->peak, channelPeak);
    }
    measured->state = std::move(state);
    m_files.push_back(std::move(measured));
    return true;
}

double LoudnessSession::trackLufs(int index) const
{
    double lufs = -HUGE_VAL;
    ebur128_loudness_global(m_files.at(static_cast<size_t>(index))->state.get(), &lufs);
    return lufs;
}

double LoudnessSession::trackPeak(int index) const
{
    return m_files.at(static_cast<size_t>(index))->peak;
}

double LoudnessSession::albumLufs() const
{
    std::vector<ebur128_state *> states;
    for (const auto &file : m_files)
        states.push_back(file->state.get());
    double lufs = -HUGE_VAL;
    ebur128_loudness_global_multiple(states.data(), states.size(), &lufs);
    return lufs;
}

double LoudnessSession::albumPeak() const
{
    double peak = 0;
    for (const auto &file : m_files)
        peak = std::max(peak, file->peak);
    return peak;
}
