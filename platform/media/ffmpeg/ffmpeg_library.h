#pragma once
// FFmpeg reached at run time: the libraries are opened with dlopen the first
// time a file is read or written, and every function the media reader and
// writer call is taken from one table. A program that never plays a video or
// a piece of music never loads FFmpeg's library closure, and a machine
// without FFmpeg still runs the game (without video and music).
//
// The headers still come from the FFmpeg development packages: they give the
// types, the macros and the inline helpers; the sonames follow the major
// versions of those headers, so the table matches the headers it was built
// with.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>
#include <vector>

// Every FFmpeg function the media layer calls. A new call goes here first;
// a call made directly fails to link, as the libraries are not linked.
#define ORVO_FFMPEG_FUNCTIONS(X)       \
    X(av_log_set_level)                \
    X(av_malloc)                       \
    X(av_free)                         \
    X(av_freep)                        \
    X(av_frame_alloc)                  \
    X(av_frame_free)                   \
    X(av_frame_unref)                  \
    X(av_frame_move_ref)               \
    X(av_frame_get_buffer)             \
    X(av_frame_make_writable)          \
    X(av_channel_layout_uninit)        \
    X(av_channel_layout_compare)       \
    X(av_channel_layout_default)       \
    X(av_channel_layout_copy)          \
    X(av_packet_alloc)                 \
    X(av_packet_free)                  \
    X(av_packet_unref)                 \
    X(av_packet_move_ref)              \
    X(av_packet_rescale_ts)            \
    X(avcodec_find_decoder)            \
    X(avcodec_find_encoder_by_name)    \
    X(avcodec_alloc_context3)          \
    X(avcodec_free_context)            \
    X(avcodec_parameters_to_context)   \
    X(avcodec_parameters_from_context) \
    X(avcodec_open2)                   \
    X(avcodec_send_packet)             \
    X(avcodec_receive_frame)           \
    X(avcodec_send_frame)              \
    X(avcodec_receive_packet)          \
    X(avio_alloc_context)              \
    X(avio_context_free)               \
    X(avio_open)                       \
    X(avio_closep)                     \
    X(avformat_alloc_context)          \
    X(avformat_open_input)             \
    X(avformat_find_stream_info)       \
    X(avformat_close_input)            \
    X(avformat_alloc_output_context2)  \
    X(avformat_new_stream)             \
    X(avformat_write_header)           \
    X(avformat_free_context)           \
    X(av_read_frame)                   \
    X(av_find_best_stream)             \
    X(av_guess_frame_rate)             \
    X(av_interleaved_write_frame)      \
    X(av_write_trailer)                \
    X(swr_alloc_set_opts2)             \
    X(swr_init)                        \
    X(swr_free)                        \
    X(swr_get_out_samples)             \
    X(swr_convert)                     \
    X(sws_getContext)                  \
    X(sws_getCachedContext)            \
    X(sws_freeContext)                 \
    X(sws_scale)

namespace platform::media::detail {

// One pointer per function, named like the function, so a call reads
// `ff.avcodec_open2(...)`. A table handed out is complete; its functions stay
// loaded until unloadFfmpegIfUnused() lets the libraries go, which it does
// only while no one holds the table (acquireFfmpeg).
struct FfmpegApi {
#define ORVO_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
    ORVO_FFMPEG_FUNCTIONS(ORVO_FFMPEG_MEMBER)
#undef ORVO_FFMPEG_MEMBER
};

// The sonames the table is loaded from: libavutil, libswresample,
// libswscale, libavcodec and libavformat at the major versions of the
// headers.
std::vector<std::string> defaultFfmpegLibraries();

// Opens the libraries and resolves every function of the table; handles get
// what was opened, to be closed with unloadFfmpeg() once the table is no
// longer used. False, with what is missing in error, when a library cannot
// be opened or a function is in none of them; api is then left incomplete
// and must not be used, and nothing stays open.
bool loadFfmpeg(const std::vector<std::string>& libraries, FfmpegApi& api, std::vector<void*>& handles,
                std::string& error);
void unloadFfmpeg(std::vector<void*>& handles);

// The process's table, loaded on the first call (safe from any thread).
// nullptr when FFmpeg is missing: that is logged once, and later calls
// answer nullptr again without trying anew.
const FfmpegApi* ffmpeg();

// ffmpeg(), and the table held until the matching releaseFfmpeg(): the
// libraries are not unloaded under a holder. Nothing is held when it answers
// nullptr (no release then).
const FfmpegApi* acquireFfmpeg();
void releaseFfmpeg(const FfmpegApi* api);

// Closes the libraries the process's table was loaded from when nothing
// holds the table; the next ffmpeg() loads them again. True when they were
// closed. Libraries that others loaded too, or that forbid unloading, stay
// mapped; the rest of FFmpeg's closure (about 25 MiB of mapped code and
// data with its codec libraries) is given back.
bool unloadFfmpegIfUnused();

// False under AddressSanitizer: its leak check cannot follow the pointers an
// unloaded library's data held (FFmpeg's and its codecs' own start-up
// allocations) and reports them as leaks, so there the libraries stay.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool FFMPEG_CAN_UNLOAD = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool FFMPEG_CAN_UNLOAD = false;
#else
inline constexpr bool FFMPEG_CAN_UNLOAD = true;
#endif
#else
inline constexpr bool FFMPEG_CAN_UNLOAD = true;
#endif

// For tests: the next ffmpeg() loads from these sonames instead (an empty
// list: the default ones again) and forgets the table it had. Tables handed
// out before stay valid. The test reset goes back to the defaults.
void setFfmpegLibrariesForTests(std::vector<std::string> libraries);

}  // namespace platform::media::detail
