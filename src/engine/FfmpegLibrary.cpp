#include "engine/FfmpegLibrary.h"

#include "common/LibrarySymbol.h"

namespace {

struct Loaded {
    FfmpegApi api;
    QString error;
    bool ok = false;
};

// The sonames of the libraries whose headers the program is built against.
QByteArray soname(const char *name, int major)
{
    return QByteArray("lib") + name + ".so." + QByteArray::number(major);
}

#define BIND(module, name) BindSymbol(module, #name, api.name)

Loaded load()
{
    Loaded loaded;
    void *modules[3] = {};
    const QByteArray names[3] = {soname("avutil", LIBAVUTIL_VERSION_MAJOR),
                                 soname("avcodec", LIBAVCODEC_VERSION_MAJOR),
                                 soname("avformat", LIBAVFORMAT_VERSION_MAJOR)};
    for (int i = 0; i < 3; ++i) {
        modules[i] = dlopen(names[i].constData(), RTLD_NOW | RTLD_LOCAL);
        if (!modules[i]) {
            loaded.error = QStringLiteral("the media library ") + QString::fromLatin1(names[i]) +
                           QStringLiteral(" could not be loaded: ") + QString::fromLocal8Bit(dlerror());
            return loaded;
        }
    }
    void *util = modules[0], *codec = modules[1], *format = modules[2];
    FfmpegApi &api = loaded.api;
    const bool all =
        BIND(util, av_log_set_level) && BIND(util, av_strerror) && BIND(util, av_dict_set) &&
        BIND(util, av_dict_free) && BIND(util, av_rescale_q) && BIND(util, av_crc_get_table) &&
        BIND(util, av_crc) &&
        BIND(codec, av_get_exact_bits_per_sample) && BIND(codec, avcodec_descriptor_get) &&
        BIND(codec, avcodec_get_name) && BIND(codec, av_packet_alloc) &&
        BIND(codec, av_packet_free) && BIND(codec, av_packet_ref) && BIND(codec, av_packet_unref) &&
        BIND(codec, av_packet_move_ref) && BIND(codec, av_packet_get_side_data) &&
        BIND(format, avformat_open_input) && BIND(format, avformat_find_stream_info) &&
        BIND(format, avformat_close_input) && BIND(format, av_read_frame) &&
        BIND(format, av_seek_frame) && BIND(format, avio_size) && BIND(format, avio_feof) &&
        BIND(codec, avcodec_find_decoder) && BIND(codec, avcodec_alloc_context3) &&
        BIND(codec, avcodec_free_context) && BIND(codec, avcodec_parameters_to_context) &&
        BIND(codec, avcodec_open2) && BIND(codec, avcodec_send_packet) &&
        BIND(codec, avcodec_receive_frame) && BIND(util, av_frame_alloc) &&
        BIND(util, av_frame_free) && BIND(util, av_frame_unref) &&
        BIND(util, av_get_bytes_per_sample) && BIND(util, av_sample_fmt_is_planar) &&
        BIND(util, av_get_packed_sample_fmt) && BIND(util, av_murmur3_alloc) &&
        BIND(util, av_murmur3_init) && BIND(util, av_murmur3_update) &&
        BIND(util, av_murmur3_final) && BIND(util, av_free);
    if (!all) {
        loaded.error = QStringLiteral("the media libraries lack a function the check needs");
        return loaded;
    }
    // The libraries write their warnings to stderr from any thread; a
    // measure has nothing to say there.
    api.av_log_set_level(AV_LOG_QUIET);
    // Kept loaded for the program's life.
    loaded.ok = true;
    return loaded;
}

#undef BIND

} // namespace

const FfmpegApi *LoadFfmpeg(QString *why)
{
    static const Loaded loaded = load();
    if (!loaded.ok) {
        if (why)
            *why = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}
