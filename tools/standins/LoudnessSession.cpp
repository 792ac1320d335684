/*
 * Measures loudness by having ffmpeg decode each file to a WAV stream on a pipe and feeding the
 * samples to libebur128 as they arrive, so a file is never held whole in memory. Each successful
 * add keeps the finished meter state and its peak. The track getters read one entry, while the
 * album getters work over all of them, which is why the states must live as long as the session.
 */
#include "LoudnessSession.h"

#include "ChildRun.h"
#include "FfmpegEncode.h"
#include "WavFormat.h"

#include <ebur128.h>

#include <algorithm>
#include <cstring>
#include <cmath>

namespace {

struct StateDeleter {
    // ebur128_destroy wants the address of the pointer and sets it to null; here that is only the
    // local copy.
    void operator()(ebur128_state *state) const { ebur128_destroy(&state); }
};
using StatePtr = std::unique_ptr<ebur128_state, StateDeleter>;

// Feeds ffmpeg's WAV stream of 32-bit floats to the meter: the header tells the
// channels and the rate (the file's own, whatever its container declares), then
// the samples follow in whole frames.
class WavStreamMeter
{
public:
    void add(const QByteArray &data)
    {
        if (m_failed)
            return;
        m_pending += data;
        // Until the header is complete, the bytes just collect in m_pending, and the next chunk
        // makes start() parse again from the first byte.
        if (!m_state && !start())
            return;
        // Chunks can end in the middle of a frame. With stereo floats a frame is 8 bytes, so 1030
        // pending bytes give 128 frames, and the last 6 bytes wait for the next chunk.
        const int frames = m_pending.size() / m_frameBytes;
        if (frames == 0)
            return;
        std::vector<float> samples(static_cast<size_t>(frames) * static_cast<size_t>(m_format.channels));
        // Copied rather than cast, because the bytes in a QByteArray need not be aligned for
        // floats.
        std::memcpy(samples.data(), m_pending.constData(), static_cast<size_t>(frames) * m_frameBytes);
        if (ebur128_add_frames_float(m_state.get(), samples.data(), static_cast<size_t>(frames)) !=
            EBUR128_SUCCESS)
            m_failed = true;
        m_pending.remove(0, frames * m_frameBytes);
    }
    // Also false when the stream ended before a whole header arrived, since no state exists then.
    bool ok() const { return !m_failed && m_state; }
    int channels() const { return m_format.channels; }
    // Leaves the meter without a state, so ok() must be asked before this. channels() stays valid,
    // as it reads the parsed format.
    StatePtr take() { return std::move(m_state); }

private:
    bool start()
    {
        int dataOffset = 0;
        switch (ParseWavHeader(m_pending, &m_format, &dataOffset)) {
        case WavHeaderState::NeedMore: return false;
        case WavHeaderState::NotWav: m_failed = true; return false;
        case WavHeaderState::Done: break;
        }
        m_state.reset(ebur128_init(static_cast<unsigned>(m_format.channels),
                                   static_cast<unsigned long>(m_format.sampleRate),
                                   EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK));
        m_failed = !m_state;
        // The sample size is fixed at 4 bytes because add() asks ffmpeg for pcm_f32le; changing
        // that codec means changing this too.
        m_frameBytes = m_format.channels * static_cast<int>(sizeof(float));
        m_pending.remove(0, dataOffset);
        return !m_failed;
    }

    QByteArray m_pending;
    WavFormat m_format;
    int m_frameBytes = 0;
    StatePtr m_state;
    bool m_failed = false;
};

} // namespace

struct LoudnessSession::Measured {
    StatePtr state;
    double peak = 0;
};

LoudnessSession::LoudnessSession() = default;
LoudnessSession::~LoudnessSession() = default;

bool LoudnessSession::add(const QString &path, QString *error)
{
    const QStringList args = {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                              QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                              FfmpegFileUrl(path), QStringLiteral("-map"), QStringLiteral("0:a:0"),
                              QStringLiteral("-c:a"), QStringLiteral("pcm_f32le"), QStringLiteral("-f"),
                              QStringLiteral("wav"), QStringLiteral("pipe:1")};
    WavStreamMeter meter;
    LineTail messages;
    const int exitCode = RunChild(QStringLiteral("ffmpeg"), args,
                                  {[&](const QByteArray &data) { meter.add(data); },
                                   [&](const QByteArray &data) { messages.add(data); }});
    if (exitCode != 0 || !meter.ok()) {
        *error = QStringLiteral("ffmpeg could not decode it");
        if (!messages.lines().isEmpty())
            *error += QStringLiteral(": ") + messages.lines().join(QStringLiteral(" / "));
        return false;
    }
    auto measured = std::make_unique<Measured>();
    const int channels = meter.channels();
    measured->state = meter.take();
    // The library keeps a peak per channel; the loudest one counts for the file.
    for (int c = 0; c < channels; ++c) {
        double channelPeak = 0;
        if (ebur128_sample_peak(measured->state.get(), static_cast<unsigned>(c), &channelPeak) ==
            EBUR128_SUCCESS)
            measured->peak = std::max(measured->peak, channelPeak);
    }
    // Only measured files get an entry, so an index counts successful adds, not calls.
    m_files.push_back(std::move(measured));
    return true;
}

double LoudnessSession::trackLufs(int index) const
{
    // Minus infinity is the answer if the library call fails, the same value it gives for silence.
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
    // The library gates the blocks of all files together, so this is not the average of the track
    // values, and longer files weigh more.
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
