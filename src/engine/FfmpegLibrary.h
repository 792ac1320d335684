#pragma once

#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/crc.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/murmur3.h>
#include <libavutil/samplefmt.h>
}

// The FFmpeg libraries the output check reads files with, loaded the first
// time a file is measured. Linked to the program they would load some 130
// libraries at every start of it and of the batch mode, and every tool the
// program runs would be forked from that larger process. Members carry the
// libraries' own names.
struct FfmpegApi {
    decltype(&::av_log_set_level) av_log_set_level = nullptr;
    decltype(&::av_strerror) av_strerror = nullptr;
    decltype(&::av_dict_set) av_dict_set = nullptr;
    decltype(&::av_dict_free) av_dict_free = nullptr;
    decltype(&::av_rescale_q) av_rescale_q = nullptr;
    decltype(&::av_crc_get_table) av_crc_get_table = nullptr;
    decltype(&::av_crc) av_crc = nullptr;
    decltype(&::av_get_exact_bits_per_sample) av_get_exact_bits_per_sample = nullptr;
    decltype(&::avcodec_descriptor_get) avcodec_descriptor_get = nullptr;
    decltype(&::avcodec_get_name) avcodec_get_name = nullptr;
    decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
    decltype(&::av_packet_free) av_packet_free = nullptr;
    decltype(&::av_packet_ref) av_packet_ref = nullptr;
    decltype(&::av_packet_unref) av_packet_unref = nullptr;
    decltype(&::av_packet_move_ref) av_packet_move_ref = nullptr;
    decltype(&::av_packet_get_side_data) av_packet_get_side_data = nullptr;
    decltype(&::avformat_open_input) avformat_open_input = nullptr;
    decltype(&::avformat_find_stream_info) avformat_find_stream_info = nullptr;
    decltype(&::avformat_close_input) avformat_close_input = nullptr;
    decltype(&::av_read_frame) av_read_frame = nullptr;
    decltype(&::av_seek_frame) av_seek_frame = nullptr;
    decltype(&::avio_size) avio_size = nullptr;
    decltype(&::avio_feof) avio_feof = nullptr;
    // Decoding, for the check of a lossless output's samples.
    decltype(&::avcodec_find_decoder) avcodec_find_decoder = nullptr;
    decltype(&::avcodec_alloc_context3) avcodec_alloc_context3 = nullptr;
    decltype(&::avcodec_free_context) avcodec_free_context = nullptr;
    decltype(&::avcodec_parameters_to_context) avcodec_parameters_to_context = nullptr;
    decltype(&::avcodec_open2) avcodec_open2 = nullptr;
    decltype(&::avcodec_send_packet) avcodec_send_packet = nullptr;
    decltype(&::avcodec_receive_frame) avcodec_receive_frame = nullptr;
    decltype(&::av_frame_alloc) av_frame_alloc = nullptr;
    decltype(&::av_frame_free) av_frame_free = nullptr;
    decltype(&::av_frame_unref) av_frame_unref = nullptr;
    decltype(&::av_get_bytes_per_sample) av_get_bytes_per_sample = nullptr;
    decltype(&::av_sample_fmt_is_planar) av_sample_fmt_is_planar = nullptr;
    decltype(&::av_get_packed_sample_fmt) av_get_packed_sample_fmt = nullptr;
    decltype(&::av_murmur3_alloc) av_murmur3_alloc = nullptr;
    decltype(&::av_murmur3_init) av_murmur3_init = nullptr;
    decltype(&::av_murmur3_update) av_murmur3_update = nullptr;
    decltype(&::av_murmur3_final) av_murmur3_final = nullptr;
    decltype(&::av_free) av_free = nullptr;
};

// The functions, loaded once (thread-safe; the libraries' log silenced);
// nullptr when a library or a function is missing, with the reason in *why.
const FfmpegApi *LoadFfmpeg(QString *why = nullptr);
