/*
 * Demuxes and decodes one media source with FFmpeg, giving out interleaved 16-bit sound and RGBA
 * pictures on demand. FFmpeg pulls bytes through two callbacks on the source, and a single demuxer
 * feeds both decoders. Reading sound therefore queues the picture packets it passes, and reading
 * pictures queues the sound it passes, so the two reads can be mixed freely without losing either
 * stream. State sits in an Impl that each open replaces and whose destructor releases whatever was
 * made so far. Nothing here locks, so the calls on one reader must not overlap.
 */
#include "platform/media/media_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/media/ffmpeg/ffmpeg_library.h"
#include "platform/media/media_result.h"

namespace platform::media {

namespace {

constexpr int IO_BUFFER_SIZE = 32768;

}  // namespace

// FFmpeg keeps this object's address as the opaque pointer of its callbacks, so it must stay where
// it is while io exists; the heap allocation behind impl_ ensures that.
struct MediaReader::Impl {
    // Set once the libraries are there, and held (acquireFfmpeg) until this
    // ends; nothing of FFmpeg's is held before.
    const detail::FfmpegApi* ff = nullptr;
    std::unique_ptr<MediaSource> source;
    // Byte offset in source, kept by both callbacks because a relative seek is worked out from it.
    int64_t position = 0;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    // Negative when there is no such stream. The index can be valid while the decoder below is
    // null, so packet routing tests both.
    int audioIndex = -1;
    AVCodecContext* audio = nullptr;
    SwrContext* resampler = nullptr;
    // The input that resampler was built for; prepareResampler compares each frame with these
    // three.
    int resamplerFormat = -1;
    int resamplerRate = 0;
    AVChannelLayout resamplerLayout{};
    int outChannels = 0;
    int outRate = 0;
    std::vector<int16_t> pcm;   // decoded, not yet taken
    std::size_t pcmOffset = 0;  // samples of pcm already taken

    int videoIndex = -1;
    AVCodecContext* video = nullptr;
    SwsContext* scaler = nullptr;
    double timeBase = 0.0;
    int64_t startStamp = 0;  // containers may start their clock late (ASF)
    // Stays at 25 when FFmpeg can guess no rate, which also keeps the division in readVideo away
    // from zero.
    double frameRate = 25.0;
    // Pictures are decoded only when asked for: the packets read on the way
    // to the sound (which is read about a second ahead) wait here compressed,
    // a few KB each, instead of as decoded pictures of 460 KB at 640x480.
    std::deque<AVPacket*> videoPackets;
    // Set once the video decoder got its end-of-stream packet, so that it is sent a single time.
    bool videoFlushed = false;
    std::deque<AVFrame*> pictures;
    int64_t picturesTaken = 0;

    bool demuxEnded = false;

    // Every FFmpeg call goes through the table, so the hold on it is given back last. The format
    // context goes before io, which it reads through.
    ~Impl() {
        if (ff == nullptr) return;
        for (AVFrame* picture : pictures) ff->av_frame_free(&picture);
        for (AVPacket* held : videoPackets) ff->av_packet_free(&held);
        ff->sws_freeContext(scaler);
        ff->swr_free(&resampler);
        ff->av_channel_layout_uninit(&resamplerLayout);
        ff->avcodec_free_context(&audio);
        ff->avcodec_free_context(&video);
        ff->av_frame_free(&frame);
        ff->av_packet_free(&packet);
        ff->avformat_close_input(&format);
        if (io != nullptr) {
            // FFmpeg may have replaced the buffer passed in at open, so the current one is freed
            // through io, not through a remembered pointer.
            ff->av_freep(&io->buffer);
            ff->avio_context_free(&io);
        }
        detail::releaseFfmpeg(ff);
    }

    // The source reports its end as 0, but FFmpeg expects AVERROR_EOF there, so the two are
    // translated.
    static int readCallback(void* opaque, uint8_t* buffer, int size) {
        Impl& self = *static_cast<Impl*>(opaque);
        const int64_t count = self.source->read(buffer, size);
        if (count < 0) return AVERROR(EIO);
        if (count == 0) return AVERROR_EOF;
        self.position += count;
        return static_cast<int>(count);
    }

    // AVSEEK_SIZE asks for the length and moves nothing. A negative size means unknown, so that
    // request and seeks from the end are refused. With 1000 bytes, SEEK_END and offset -100 give
    // target 900. position changes only after the source has moved, so a failed seek leaves it
    // valid.
    static int64_t seekCallback(void* opaque, int64_t offset, int whence) {
        Impl& self = *static_cast<Impl*>(opaque);
        const int64_t size = self.source->size();
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE) return size >= 0 ? size : AVERROR(ENOSYS);
        int64_t target = offset;
        if (whence == SEEK_CUR)
            target = self.position + offset;
        else if (whence == SEEK_END) {
            if (size < 0) return AVERROR(ENOSYS);
            target = size + offset;
        } else if (whence != SEEK_SET) {
            return AVERROR(EINVAL);
        }
        if (!self.source->seek(target)) return AVERROR(EINVAL);
        self.position = target;
        return target;
    }

    // Gives a context the caller must free, or nullptr with nothing left allocated.
    AVCodecContext* openDecoder(int index) {
        const AVCodecParameters* parameters = format->streams[index]->codecpar;
        const AVCodec* codec = ff->avcodec_find_decoder(parameters->codec_id);
        if (codec == nullptr) return nullptr;
        AVCodecContext* context = ff->avcodec_alloc_context3(codec);
        if (context == nullptr) return nullptr;
        if (ff->avcodec_parameters_to_context(context, parameters) < 0 ||
            ff->avcodec_open2(context, codec, nullptr) < 0) {
            ff->avcodec_free_context(&context);
            return nullptr;
        }
        context->pkt_timebase = format->streams[index]->time_base;
        return context;
    }

    // A frame is one sample per channel: 2000 samples with 400 taken are 800 stereo frames. Needs
    // an open audio decoder, as outChannels is 0 without one.
    std::size_t pcmFrames() const { return (pcm.size() - pcmOffset) / static_cast<std::size_t>(outChannels); }

    // Keeps the resampler while the frames keep their format, rate and layout, and rebuilds it
    // when a stream changes midway. The output side stays at outRate and outChannels, so pcm never
    // mixes layouts. After a failure resampler is null, and the next frame tries again.
    bool prepareResampler(const AVFrame& input) {
        if (resampler != nullptr && resamplerFormat == input.format && resamplerRate == input.sample_rate &&
            ff->av_channel_layout_compare(&resamplerLayout, &input.ch_layout) == 0) {
            return true;
        }
        ff->swr_free(&resampler);
        ff->av_channel_layout_uninit(&resamplerLayout);
        AVChannelLayout outLayout{};
        ff->av_channel_layout_default(&outLayout, outChannels);
        AVChannelLayout inLayout{};
        // A frame that names no channels takes the decoder's count, or mono when that is missing
        // too.
        if (input.ch_layout.nb_channels > 0)
            ff->av_channel_layout_copy(&inLayout, &input.ch_layout);
        else
            ff->av_channel_layout_default(&inLayout,
                                          audio->ch_layout.nb_channels > 0 ? audio->ch_layout.nb_channels : 1);
        const int made =
            ff->swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_S16, outRate, &inLayout,
                                    static_cast<AVSampleFormat>(input.format), input.sample_rate, 0, nullptr);
        ff->av_channel_layout_uninit(&outLayout);
        if (made < 0 || ff->swr_init(resampler) < 0) {
            ff->av_channel_layout_uninit(&inLayout);
            ff->swr_free(&resampler);
            return false;
        }
        // The struct copy hands over whatever inLayout owns, so inLayout must not be uninitialised
        // on this path.
        resamplerLayout = inLayout;
        resamplerFormat = input.format;
        resamplerRate = input.sample_rate;
        return true;
    }

    // Grows pcm by the most the resampler could give, converts in place, then trims to what came.
    // With room for 1100 stereo frames and 1024 converted, pcm grows by 2200 samples and keeps
    // 2048. A null input with 0 frames fetches what the resampler still holds.
    void appendConverted(const uint8_t** input, int inputFrames) {
        const int room = ff->swr_get_out_samples(resampler, inputFrames);
        if (room <= 0) return;
        // Taken samples are erased only once they are more than half of pcm, so each erase moves
        // fewer samples than it removes. With 1000 samples, an offset of 600 triggers it and 400
        // does not.
        if (pcmOffset > 0 && pcmOffset * 2 > pcm.size()) {
            pcm.erase(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(pcmOffset));
            pcmOffset = 0;
        }
        const std::size_t old = pcm.size();
        pcm.resize(old + static_cast<std::size_t>(room) * outChannels);
        uint8_t* out = reinterpret_cast<uint8_t*>(pcm.data() + old);
        const int converted = ff->swr_convert(resampler, &out, room, input, inputFrames);
        // A negative result is an error; counting it as 0 brings pcm back to its old size.
        pcm.resize(old + static_cast<std::size_t>(std::max(converted, 0)) * outChannels);
    }

    void drainAudio() {
        while (ff->avcodec_receive_frame(audio, frame) == 0) {
            if (prepareResampler(*frame)) {
                // extended_data reaches all planes, also when planar sound has more channels than
                // data has entries.
                appendConverted(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            }
            ff->av_frame_unref(frame);
        }
    }

    void drainVideo() {
        while (ff->avcodec_receive_frame(video, frame) == 0) {
            AVFrame* picture = ff->av_frame_alloc();
            if (picture == nullptr) {
                ff->av_frame_unref(frame);
                continue;
            }
            // Moves the buffers without copying pixels and leaves frame blank for the next
            // receive.
            ff->av_frame_move_ref(picture, frame);
            pictures.push_back(picture);
        }
    }

    // One packet routed to its decoder; false once the input is used up and
    // the decoders have given out everything they held.
    bool readPacket() {
        if (demuxEnded) return false;
        // A read error counts as the end of the input just like a real end.
        if (ff->av_read_frame(format, packet) < 0) {
            demuxEnded = true;
            if (audio != nullptr) {
                // The null packet makes the decoder give out its delayed frames, and the
                // resampler's remainder follows. The video decoder is not flushed here, because
                // its packets may still be waiting in videoPackets; decodeVideo does that after
                // the last one.
                ff->avcodec_send_packet(audio, nullptr);
                drainAudio();
                if (resampler != nullptr) appendConverted(nullptr, 0);
            }
            // Still true, since the flush may have added sound; the next call answers false.
            return true;
        }
        // A damaged packet is dropped; decoding goes on with the next one.
        if (packet->stream_index == audioIndex && audio != nullptr) {
            if (ff->avcodec_send_packet(audio, packet) >= 0) drainAudio();
        } else if (packet->stream_index == videoIndex && video != nullptr) {
            AVPacket* held = ff->av_packet_alloc();
            if (held != nullptr) {
                ff->av_packet_move_ref(held, packet);
                videoPackets.push_back(held);
            }
        }
        // Blank already if the packet was moved to the queue; otherwise this releases it,
        // including packets of streams nobody reads.
        ff->av_packet_unref(packet);
        return true;
    }

    // One step towards the next picture: a waiting packet decoded, else one
    // more packet read, else (the input used up) the decoder's last pictures
    // drained. False once there is nothing left to decode.
    bool decodeVideo() {
        if (!videoPackets.empty()) {
            AVPacket* held = videoPackets.front();
            videoPackets.pop_front();
            // Draining after each packet leaves the decoder room to accept the next one.
            if (ff->avcodec_send_packet(video, held) >= 0) drainVideo();
            ff->av_packet_free(&held);
            // True means progress, not a picture: a decoder may need several packets before its
            // first, so readVideo loops.
            return true;
        }
        if (!demuxEnded) return readPacket();
        if (videoFlushed) return false;
        videoFlushed = true;
        ff->avcodec_send_packet(video, nullptr);
        drainVideo();
        return true;
    }
};

// An opened reader holds the table, so the libraries it uses stay loaded until it is destroyed or
// its Impl is replaced.
bool unloadMediaLibrariesIfUnused() { return detail::unloadFfmpegIfUnused(); }

bool mediaLibrariesCanUnload() { return detail::FFMPEG_CAN_UNLOAD; }

MediaReader::MediaReader() : impl_(std::make_unique<Impl>()) {}

MediaReader::~MediaReader() = default;

// After a failure the reader is as if never opened: no streams, sizes of 0, and its hold on FFmpeg
// given back.
int32_t MediaReader::open(std::unique_ptr<MediaSource> source, bool wantVideo) {
    const int32_t result = openStreams(std::move(source), wantVideo);
    // A half-opened file must not play its other stream.
    if (failed(result)) impl_ = std::make_unique<Impl>();
    return result;
}

// Each object is stored in the fresh Impl as soon as it exists, so an early return needs no
// cleanup of its own.
int32_t MediaReader::openStreams(std::unique_ptr<MediaSource> source, bool wantVideo) {
    impl_ = std::make_unique<Impl>();
    if (!source) return MEDIA_E_NOT_FOUND;
    Impl& d = *impl_;
    // Without FFmpeg nothing can be decoded (the reason is logged once).
    d.ff = detail::acquireFfmpeg();
    if (d.ff == nullptr) return MEDIA_E_DECODER;
    d.source = std::move(source);
    // Brings the source in line with position, which starts at 0.
    d.source->seek(0);

    uint8_t* buffer = static_cast<uint8_t*>(d.ff->av_malloc(IO_BUFFER_SIZE));
    if (buffer == nullptr) return MEDIA_E_DECODER;
    d.io = d.ff->avio_alloc_context(buffer, IO_BUFFER_SIZE, 0, &d, &Impl::readCallback, nullptr, &Impl::seekCallback);
    if (d.io == nullptr) {
        // Without an io context nothing else owns the buffer yet, so it is freed by hand.
        d.ff->av_free(buffer);
        return MEDIA_E_DECODER;
    }
    d.format = d.ff->avformat_alloc_context();
    if (d.format == nullptr) return MEDIA_E_DECODER;
    d.format->pb = d.io;
    // Tells FFmpeg that io is ours: closing the format leaves it alone, and the destructor frees
    // it.
    d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure FFmpeg frees the context and nulls the pointer.
    if (d.ff->avformat_open_input(&d.format, nullptr, nullptr, nullptr) < 0) return MEDIA_E_UNSUPPORTED;
    if (d.ff->avformat_find_stream_info(d.format, nullptr) < 0) return MEDIA_E_UNSUPPORTED;

    d.packet = d.ff->av_packet_alloc();
    d.frame = d.ff->av_frame_alloc();
    if (d.packet == nullptr || d.frame == nullptr) return MEDIA_E_DECODER;

    d.audioIndex = d.ff->av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (d.audioIndex >= 0) {
        d.audio = d.openDecoder(d.audioIndex);
        if (d.audio != nullptr && d.audio->sample_rate > 0) {
            // Mono stays mono; any other layout, such as six channels, is mixed to stereo.
            d.outChannels = d.audio->ch_layout.nb_channels == 1 ? 1 : 2;
            d.outRate = d.audio->sample_rate;
        } else {
            // Sound that cannot be decoded does not fail the open when pictures are wanted; the
            // video then plays silent.
            d.ff->avcodec_free_context(&d.audio);
        }
    }
    if (wantVideo) {
        d.videoIndex = d.ff->av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (d.videoIndex < 0) return MEDIA_E_UNSUPPORTED;
        d.video = d.openDecoder(d.videoIndex);
        if (d.video == nullptr || d.video->width <= 0 || d.video->height <= 0) return MEDIA_E_DECODER;
        AVStream* stream = d.format->streams[d.videoIndex];
        d.timeBase = av_q2d(stream->time_base);
        if (stream->start_time != AV_NOPTS_VALUE) d.startStamp = stream->start_time;
        const AVRational rate = d.ff->av_guess_frame_rate(d.format, stream, nullptr);
        if (rate.num > 0 && rate.den > 0) d.frameRate = av_q2d(rate);
    } else {
        // Without pictures, sound is required: no audio stream is unsupported, one that cannot be
        // decoded is a decoder error.
        if (d.audioIndex < 0) return MEDIA_E_UNSUPPORTED;
        if (d.audio == nullptr) return MEDIA_E_DECODER;
    }
    return MEDIA_OK;
}

bool MediaReader::hasAudio() const { return impl_->audio != nullptr; }
bool MediaReader::hasVideo() const { return impl_->video != nullptr; }
int32_t MediaReader::sampleRate() const { return impl_->outRate; }
int32_t MediaReader::channels() const { return impl_->outChannels; }
int32_t MediaReader::width() const { return impl_->video != nullptr ? impl_->video->width : 0; }
int32_t MediaReader::height() const { return impl_->video != nullptr ? impl_->video->height : 0; }
double MediaReader::frameRate() const { return impl_->frameRate; }

// Appends to out without clearing it and returns frames, not samples. Fewer than maxFrames come
// only when the input is used up. With 1500 stereo frames waiting and 1000 asked for, 2000 samples
// are copied and 500 frames stay in pcm.
std::size_t MediaReader::readAudio(std::vector<int16_t>& out, std::size_t maxFrames) {
    Impl& d = *impl_;
    if (d.audio == nullptr || maxFrames == 0) return 0;
    while (d.pcmFrames() < maxFrames && d.readPacket()) {
    }
    const std::size_t frames = std::min(d.pcmFrames(), maxFrames);
    const std::size_t samples = frames * static_cast<std::size_t>(d.outChannels);
    const auto first = d.pcm.begin() + static_cast<std::ptrdiff_t>(d.pcmOffset);
    out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(samples));
    d.pcmOffset += samples;
    if (d.pcmOffset == d.pcm.size()) {
        d.pcm.clear();
        d.pcmOffset = 0;
    }
    return frames;
}

std::size_t MediaReader::picturesWaiting() const { return impl_->pictures.size(); }

// Gives the next picture scaled to the asked size, with its time in seconds; false on a bad size,
// without video, or after the last picture.
bool MediaReader::readVideo(std::vector<uint8_t>& rgba, int32_t width, int32_t height, double& time) {
    Impl& d = *impl_;
    if (d.video == nullptr || width <= 0 || height <= 0) return false;
    while (d.pictures.empty() && d.decodeVideo()) {
    }
    if (d.pictures.empty()) return false;
    AVFrame* picture = d.pictures.front();
    d.pictures.pop_front();

    // Times count from the stream's start: with a time base of 1/1000 and a start of 3000, stamp
    // 3040 gives 0.04. A picture without a stamp is placed by its number, so after 50 pictures at
    // 25 per second it gets 2.0.
    const int64_t stamp = picture->best_effort_timestamp;
    time = stamp != AV_NOPTS_VALUE ? static_cast<double>(stamp - d.startStamp) * d.timeBase
                                   : static_cast<double>(d.picturesTaken) / d.frameRate;
    ++d.picturesTaken;

    rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    // Reuses the scaler while sizes and format match, else frees it and makes another, so the
    // result must replace the old pointer.
    d.scaler = d.ff->sws_getCachedContext(d.scaler, picture->width, picture->height,
                                          static_cast<AVPixelFormat>(picture->format), width, height, AV_PIX_FMT_RGBA,
                                          SWS_BILINEAR, nullptr, nullptr, nullptr);
    bool converted = false;
    if (d.scaler != nullptr) {
        uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
        int strides[4] = {width * 4, 0, 0, 0};
        converted =
            d.ff->sws_scale(d.scaler, picture->data, picture->linesize, 0, picture->height, planes, strides) > 0;
    }
    d.ff->av_frame_free(&picture);
    // A picture that cannot be converted shows as black rather than ending
    // the video.
    if (!converted) {
        // The buffer was zeroed, so setting each fourth byte makes the black opaque.
        for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    }
    return true;
}

}  // namespace platform::media
