/*
 * Encodes painted pictures and 16-bit samples into one media file. writeClip sets up a codec,
 * stream and reusable frame for each kind of input, writes the header, then feeds whichever track
 * is behind in time until both run out. Each frame is converted to the encoder's own format and
 * passed to Writer::send, which moves the finished packets into the muxer. At the end the encoders
 * are flushed before the trailer is written. Writer owns the FFmpeg objects, so an early return
 * frees them too.
 */
#include "platform/media/media_writer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/media/ffmpeg/ffmpeg_library.h"

namespace platform::media {

namespace {

// One encoder with its output stream and the frame that is refilled for each send. The stream
// belongs to the format context, so the destructor leaves it alone.
struct Track {
    const detail::FfmpegApi* ff = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    int64_t next = 0;  // pts of the next frame in the codec's time base
    ~Track() {
        if (ff == nullptr) return;
        ff->av_frame_free(&frame);
        ff->avcodec_free_context(&codec);
    }
};

// Lets the table go (acquireFfmpeg) when destroyed.
struct WriterFfmpegRelease {
    const detail::FfmpegApi* api;
    ~WriterFfmpegRelease() { detail::releaseFfmpeg(api); }
};

// Holds the state of one output file. The destructor body frees the format context first; then the
// members go in reverse order, tracks before hold, because the tracks still call through the
// function table.
struct Writer {
    // First, so the tracks below are freed before the table is let go.
    WriterFfmpegRelease hold;
    const detail::FfmpegApi* ff;
    AVFormatContext* format = nullptr;
    Track video;
    Track audio;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    std::string error;

    explicit Writer(const detail::FfmpegApi& api) : hold{&api}, ff(&api) {
        video.ff = &api;
        audio.ff = &api;
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    ~Writer() {
        ff->sws_freeContext(scaler);
        ff->swr_free(&resampler);
        ff->av_packet_free(&packet);
        if (format != nullptr) {
            // A muxer with AVFMT_NOFILE does its own output, so pb is closed only where writeClip
            // opened it.
            if (format->pb != nullptr && !(format->oformat->flags & AVFMT_NOFILE)) ff->avio_closep(&format->pb);
            ff->avformat_free_context(format);
        }
    }

    bool fail(const std::string& why) {
        error = why;
        return false;
    }

    // Allocates the codec context, stream and frame but does not open the encoder: the caller
    // fills in the settings and then calls openTrack. The format context must exist already. On
    // failure the reason is in error, and what was allocated is freed with the Writer.
    AVCodecContext* makeCodec(const std::string& name, Track& track) {
        const AVCodec* codec = ff->avcodec_find_encoder_by_name(name.c_str());
        if (codec == nullptr) {
            error = "no encoder " + name;
            return nullptr;
        }
        track.codec = ff->avcodec_alloc_context3(codec);
        track.stream = ff->avformat_new_stream(format, nullptr);
        track.frame = ff->av_frame_alloc();
        if (track.codec == nullptr || track.stream == nullptr || track.frame == nullptr) {
            error = "out of memory";
            return nullptr;
        }
        // Such containers keep the codec headers once, in the file header, not in the packets. The
        // encoder has to know this before it is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) track.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        return track.codec;
    }

    bool openTrack(Track& track) {
        if (ff->avcodec_open2(track.codec, track.codec->codec, nullptr) < 0)
            return fail("encoder refused its settings");
        if (ff->avcodec_parameters_from_context(track.stream->codecpar, track.codec) < 0)
            return fail("stream parameters");
        // Only a proposal: avformat_write_header may choose another time base for the stream,
        // which is why send rescales every packet.
        track.stream->time_base = track.codec->time_base;
        return true;
    }

    // Hands one frame to the encoder and writes out every packet that is ready. A null frame
    // starts the flush, after which the loop runs until the encoder reports its end.
    bool send(Track& track, AVFrame* frame) {
        if (ff->avcodec_send_frame(track.codec, frame) < 0) return fail("encoding failed");
        for (;;) {
            const int received = ff->avcodec_receive_packet(track.codec, packet);
            // EAGAIN means the encoder wants more input, which is normal: it may hold several
            // frames before giving a packet. Draining up to this point also makes sure that it
            // accepts the next frame.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
            if (received < 0) return fail("encoding failed");
            // Packets carry codec ticks, the muxer expects stream ticks. With 1/25 and 1/1000, a
            // pts of 50 becomes 2000; both are 2 seconds.
            ff->av_packet_rescale_ts(packet, track.codec->time_base, track.stream->time_base);
            packet->stream_index = track.stream->index;
            if (ff->av_interleaved_write_frame(format, packet) < 0) return fail("writing failed");
        }
    }
};

}  // namespace

std::vector<int16_t> sineTone(int32_t sampleRate, int32_t channels, double seconds, double frequency,
                              double amplitude) {
    // A negative length gives no samples. Half a second at 44100 Hz gives 22050 frames, each
    // holding one sample per channel.
    const auto frames = static_cast<std::size_t>(std::max(0.0, seconds * sampleRate));
    std::vector<int16_t> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double value = amplitude * std::sin(2.0 * std::numbers::pi * frequency * double(i) / sampleRate);
        // Clamping before scaling keeps an amplitude above 1 from overflowing 16 bits: the result
        // stays within −32767 to 32767.
        const auto sample = static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
        for (int32_t c = 0; c < channels; ++c) samples[i * channels + c] = sample;
    }
    return samples;
}

bool writeClip(const std::string& path, const ClipDescription& clip, std::string& error) {
    // Held by the writer until it ends.
    const detail::FfmpegApi* ff = detail::acquireFfmpeg();
    if (ff == nullptr) {
        error = "FFmpeg is not available";
        return false;
    }
    Writer w(*ff);
    const bool withVideo = clip.frameCount > 0;
    const bool withAudio = !clip.samples.empty() && clip.channels > 0;
    if (!withVideo && !withAudio) {
        error = "nothing to write";
        return false;
    }
    if (ff->avformat_alloc_output_context2(&w.format, nullptr, clip.container.c_str(), path.c_str()) < 0) {
        error = "no muxer " + clip.container;
        return false;
    }
    w.packet = ff->av_packet_alloc();

    if (withVideo) {
        AVCodecContext* c = w.makeCodec(clip.videoCodec, w.video);
        // The comma expression copies the reason to the caller's error and then returns false.
        if (c == nullptr) return (error = w.error, false);
        c->width = clip.width;
        c->height = clip.height;
        // One tick is one picture, so the frame index serves as pts: at 25 pictures a second,
        // index 50 is shown at 2 seconds.
        c->time_base = AVRational{1, clip.framesPerSecond};
        c->framerate = AVRational{clip.framesPerSecond, 1};
        c->pix_fmt = c->codec->pix_fmts != nullptr ? c->codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
        c->gop_size = 12;
        c->bit_rate = 2000000;
        if (!w.openTrack(w.video)) return (error = w.error, false);
        w.video.frame->format = c->pix_fmt;
        w.video.frame->width = c->width;
        w.video.frame->height = c->height;
        // The buffer is sized from the format, width and height set just above, so they have to
        // come first.
        if (ff->av_frame_get_buffer(w.video.frame, 0) < 0) return (error = "picture buffer", false);
        w.scaler = ff->sws_getContext(c->width, c->height, AV_PIX_FMT_RGBA, c->width, c->height, c->pix_fmt,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (w.scaler == nullptr) return (error = "no colour conversion", false);
    }
    int frameSize = 0;
    if (withAudio) {
        AVCodecContext* c = w.makeCodec(clip.audioCodec, w.audio);
        if (c == nullptr) return (error = w.error, false);
        c->sample_fmt = c->codec->sample_fmts != nullptr ? c->codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        c->sample_rate = clip.sampleRate;
        ff->av_channel_layout_default(&c->ch_layout, clip.channels);
        // One tick is one sample frame, so w.audio.next counts both pts and the position in
        // clip.samples.
        c->time_base = AVRational{1, clip.sampleRate};
        c->bit_rate = 128000;
        if (!w.openTrack(w.audio)) return (error = w.error, false);
        // Encoders that accept blocks of any length report a frame size of 0; they get 1024.
        frameSize = c->frame_size > 0 ? c->frame_size : 1024;
        AVChannelLayout inLayout{};
        ff->av_channel_layout_default(&inLayout, clip.channels);
        // The rate and channel count stay the same; only the sample format changes, for example
        // from interleaved 16-bit to planar float.
        if (ff->swr_alloc_set_opts2(&w.resampler, &c->ch_layout, c->sample_fmt, c->sample_rate, &inLayout,
                                    AV_SAMPLE_FMT_S16, clip.sampleRate, 0, nullptr) < 0 ||
            ff->swr_init(w.resampler) < 0) {
            return (error = "no sample conversion", false);
        }
        w.audio.frame->format = c->sample_fmt;
        w.audio.frame->sample_rate = c->sample_rate;
        w.audio.frame->nb_samples = frameSize;
        ff->av_channel_layout_copy(&w.audio.frame->ch_layout, &c->ch_layout);
        if (ff->av_frame_get_buffer(w.audio.frame, 0) < 0) return (error = "sample buffer", false);
    }

    if (!(w.format->oformat->flags & AVFMT_NOFILE) && ff->avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        error = "cannot create " + path;
        return false;
    }
    // The header describes the streams, so both encoders must be open and their parameters copied
    // by now.
    if (ff->avformat_write_header(w.format, nullptr) < 0) return (error = "header refused", false);

    const std::size_t totalFrames = withAudio ? clip.samples.size() / clip.channels : 0;
    std::vector<uint8_t> rgba(static_cast<std::size_t>(clip.width) * clip.height * 4);
    std::vector<int16_t> block;
    for (;;) {
        const bool videoLeft = withVideo && w.video.next < clip.frameCount;
        const bool audioLeft = withAudio && static_cast<std::size_t>(w.audio.next) < totalFrames;
        if (!videoLeft && !audioLeft) break;
        // Whichever stream is behind in time goes next, so the file is
        // interleaved the way players read it.
        const double videoTime = videoLeft ? double(w.video.next) / clip.framesPerSecond : 1e300;
        const double audioTime = audioLeft ? double(w.audio.next) / clip.sampleRate : 1e300;
        if (videoTime <= audioTime) {
            std::fill(rgba.begin(), rgba.end(), 0);
            if (clip.paint) clip.paint(static_cast<int32_t>(w.video.next), rgba);
            // The encoder may still hold a reference to the previous picture in this buffer; this
            // gives the frame a buffer of its own in that case.
            if (ff->av_frame_make_writable(w.video.frame) < 0) return (error = "picture buffer", false);
            const uint8_t* planes[1] = {rgba.data()};
            const int strides[1] = {clip.width * 4};
            ff->sws_scale(w.scaler, planes, strides, 0, clip.height, w.video.frame->data, w.video.frame->linesize);
            w.video.frame->pts = w.video.next++;
            if (!w.send(w.video, w.video.frame)) return (error = w.error, false);
        } else {
            // The last block is padded with silence: most encoders take
            // whole frames only.
            const std::size_t first = static_cast<std::size_t>(w.audio.next) * clip.channels;
            block.assign(static_cast<std::size_t>(frameSize) * clip.channels, 0);
            // With 2500 frames and blocks of 1024, the third block starts at 2048 and copies 452
            // frames; the other 572 stay zero.
            const std::size_t count = std::min(block.size(), clip.samples.size() - first);
            std::copy_n(clip.samples.begin() + static_cast<std::ptrdiff_t>(first), count, block.begin());
            if (ff->av_frame_make_writable(w.audio.frame) < 0) return (error = "sample buffer", false);
            const uint8_t* input[1] = {reinterpret_cast<const uint8_t*>(block.data())};
            ff->swr_convert(w.resampler, w.audio.frame->data, frameSize, input, frameSize);
            w.audio.frame->pts = w.audio.next;
            w.audio.next += frameSize;
            if (!w.send(w.audio, w.audio.frame)) return (error = w.error, false);
        }
    }
    // Encoders may still hold delayed frames. They have to be drained before the trailer, since no
    // packet can follow it.
    if (withVideo && !w.send(w.video, nullptr)) return (error = w.error, false);
    if (withAudio && !w.send(w.audio, nullptr)) return (error = w.error, false);
    if (ff->av_write_trailer(w.format) < 0) return (error = "trailer refused", false);
    return true;
}

}  // namespace platform::media
