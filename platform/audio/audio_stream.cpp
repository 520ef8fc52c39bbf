/*
 * Feeds one playing cue from its encoded wave, piece by piece, so that only a short queue of
 * samples is held. Opening a stream sets up a decoder and a fixed set of OpenAL buffers, which
 * then circulate between the free list and the source's queue. Each refill takes back the played
 * buffers, decodes into the shared chunk and queues the result. Once decoding has ended, by plain
 * end or by a problem, refills only take buffers back.
 */
#include <algorithm>

#include "platform/audio/openal/audio_state.h"

namespace platform::audio {

namespace {

// The queue of a streamed cue: four pieces of 16384 frames, about 1.5 s at
// 44.1 kHz, so that updates held up by a load do not starve it; 256 KiB for
// a stereo track, whatever its length.
constexpr std::size_t STREAM_BUFFER_COUNT = 4;
constexpr std::size_t STREAM_CHUNK_FRAMES = 16384;

}  // namespace

std::unique_ptr<detail::WaveStream> detail::WaveStream::open(const std::shared_ptr<WaveData>& wave, bool loop,
                                                             std::string& error) {
    if (!wave || !wave->engine || !wave->engine->makeCurrent()) {
        error = "the sound engine is shut down";
        return nullptr;
    }
    std::unique_ptr<WaveStream> stream(new WaveStream());
    stream->wave_ = wave;
    stream->loop_ = loop;
    stream->file_ =
        MemorySoundFile{wave->bankBytes.get(), wave->encodedAt, static_cast<sf_count_t>(wave->encodedSize), 0};
    SF_INFO info{};
    stream->sound_ = openWaveFile(stream->file_, info, error);
    if (!stream->sound_) return nullptr;
    stream->chunk_.resize(STREAM_CHUNK_FRAMES * static_cast<std::size_t>(wave->channels));
    // Clears any older error, so that the check below speaks only for alGenBuffers.
    alGetError();
    stream->buffers_.resize(STREAM_BUFFER_COUNT);
    alGenBuffers(static_cast<ALsizei>(STREAM_BUFFER_COUNT), stream->buffers_.data());
    if (alGetError() != AL_NO_ERROR) {
        // No names were generated, so the destructor must find none to delete.
        stream->buffers_.clear();
        error = "OpenAL gives no buffers for a stream";
        return nullptr;
    }
    stream->free_ = stream->buffers_;
    return stream;
}

detail::WaveStream::~WaveStream() {
    if (sound_) sf_close(sound_);
    // OpenAL refuses to delete a buffer still queued on a source, so the source has to let go of
    // the queue before the stream is destroyed.
    if (!buffers_.empty() && wave_ && wave_->engine && wave_->engine->makeCurrent())
        alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
}

// Fills chunk_ across the loop point, so a loop has no gap: with 40000 frames, the third chunk
// takes the last 7232, seeks to 0 and adds 9152 from the start.
std::size_t detail::WaveStream::decodeChunk() {
    const std::size_t channels = static_cast<std::size_t>(wave_->channels);
    std::size_t got = 0;
    bool restarted = false;  // a whole pass without a frame ends a loop
    while (got < STREAM_CHUNK_FRAMES && !ended_) {
        const sf_count_t read =
            sf_readf_short(sound_, chunk_.data() + got * channels, static_cast<sf_count_t>(STREAM_CHUNK_FRAMES - got));
        if (read > 0) {
            got += static_cast<std::size_t>(read);
            position_ += static_cast<uint64_t>(read);
            restarted = false;
            continue;
        }
        if (sf_error(sound_) != SF_ERR_NO_ERROR) {
            problem_ = std::string("the sound data cannot be decoded (") + sf_strerror(sound_) + ")";
        } else if (position_ + shortfallAllowed(wave_->frames) < wave_->frames) {
            problem_ = "the sound data ends after " + std::to_string(position_) + " of " +
                       std::to_string(wave_->frames) + " frames";
        } else if (loop_ && !restarted && sf_seek(sound_, 0, SEEK_SET) == 0) {
            // The shortfall test above counts frames per pass, so the count restarts with the
            // wave.
            position_ = 0;
            restarted = true;
            continue;
        } else if (loop_) {
            problem_ = "the sound data cannot be read again from its start";
        }
        // Frames decoded before the end or the problem are still returned, and refill queues them.
        ended_ = true;
    }
    return got;
}

bool detail::WaveStream::refill(ALuint source) {
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    bool moved = processed > 0;
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        if (buffer != 0) free_.push_back(buffer);
    }
    const ALenum format = wave_->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    while (!free_.empty() && !ended_) {
        const std::size_t frames = decodeChunk();
        // Nothing was decoded, so the buffer stays in the free list.
        if (frames == 0) break;
        const ALuint buffer = free_.back();
        // OpenAL copies the samples, which lets the next round overwrite chunk_.
        alBufferData(buffer, format, chunk_.data(),
                     static_cast<ALsizei>(frames * static_cast<std::size_t>(wave_->channels) * sizeof(int16_t)),
                     wave_->sampleRate);
        alSourceQueueBuffers(source, 1, &buffer);
        free_.pop_back();
        moved = true;
    }
    return moved;
}

// Hands the problem out once; later calls return an empty string.
std::string detail::WaveStream::takeProblem() {
    if (problem_.empty() || problemTaken_) return {};
    problemTaken_ = true;
    return problem_;
}

std::size_t detail::WaveStream::heldBytes() const {
    if (!wave_ || !wave_->engine || !wave_->engine->makeCurrent()) return 0;
    std::size_t bytes = 0;
    // Counts free buffers too, since they keep their last samples until refilled.
    for (ALuint buffer : buffers_) {
        ALint size = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
        bytes += static_cast<std::size_t>(std::max(size, 0));
    }
    return bytes;
}

}  // namespace platform::audio
