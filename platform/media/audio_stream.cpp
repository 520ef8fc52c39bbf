/*
 * Feeds sound to one OpenAL source through a fixed pool of buffers, or counts it off against the
 * clock when there is no output. The owner queues samples while a buffer is free and calls update
 * regularly, which takes back played buffers and restarts a source that ran dry. A null output_
 * selects the silent path in each method, and queuedBuffers_ tells on both paths how much is still
 * unplayed.
 */
#include "platform/media/audio_stream.h"

#include <AL/al.h>
#include <AL/alext.h>

#include "platform/media/audio_output.h"
#include "platform/os/clock.h"

namespace platform::media {

AudioStream::AudioStream(std::shared_ptr<AudioOutput> output, int32_t sampleRate, int32_t channels)
    : output_(std::move(output)), sampleRate_(sampleRate), channels_(channels) {
    if (!output_) return;
    AudioOutput::Scope scope(*output_);
    // Clears any older error, so that the check below sees only this call's result.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        // A device without voices left: keep time silently instead.
        output_.reset();
        return;
    }
    source_ = source;
    allBuffers_.resize(BUFFER_COUNT);
    alGenBuffers(BUFFER_COUNT, allBuffers_.data());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source);
        source_ = 0;
        allBuffers_.clear();
        output_.reset();
        return;
    }
    // From here on each buffer is either in freeBuffers_ or queued on the source.
    freeBuffers_ = allBuffers_;
    // Music and film sound are already mixed for the speakers: play the
    // channels as they are instead of placing them around the listener.
    if (alIsExtensionPresent("AL_SOFT_direct_channels")) alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
}

AudioStream::~AudioStream() {
    if (!output_) return;
    AudioOutput::Scope scope(*output_);
    alSourceStop(source_);
    // OpenAL refuses to delete a buffer that is still attached to a source, so the queue is
    // detached first.
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(static_cast<ALsizei>(allBuffers_.size()), allBuffers_.data());
}

bool AudioStream::wantsData() const {
    if (!output_) return silentQueue_.size() < static_cast<std::size_t>(BUFFER_COUNT);
    return !freeBuffers_.empty();
}

void AudioStream::queue(const int16_t* samples, std::size_t frames) {
    if (frames == 0) return;
    if (!output_) {
        silentQueue_.push_back(frames);
        ++queuedBuffers_;
        return;
    }
    if (freeBuffers_.empty()) return;
    AudioOutput::Scope scope(*output_);
    // Taken off the free list only once both OpenAL calls have succeeded, so a failure leaves it
    // free.
    const ALuint buffer = freeBuffers_.back();
    const ALenum format = channels_ == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    alGetError();
    alBufferData(buffer, format, samples, static_cast<ALsizei>(frames * channels_ * sizeof(int16_t)), sampleRate_);
    if (alGetError() != AL_NO_ERROR) return;
    alSourceQueueBuffers(source_, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) return;
    freeBuffers_.pop_back();
    ++queuedBuffers_;
}

void AudioStream::update() {
    if (!output_) {
        const double now = os::preciseSeconds();
        if (playing_) {
            // At 44100 Hz, 0.1 s gives 4410 frames: a piece of 4096 counts as played and 314 carry
            // over.
            double frames = (now - silentClock_) * sampleRate_ + silentCarry_;
            while (!silentQueue_.empty() && frames >= static_cast<double>(silentQueue_.front())) {
                frames -= static_cast<double>(silentQueue_.front());
                silentQueue_.erase(silentQueue_.begin());
                --queuedBuffers_;
            }
            // Time that passed with nothing queued must not count towards sound queued later.
            silentCarry_ = silentQueue_.empty() ? 0.0 : frames;
        }
        // Moves on while paused too, so the pause is never counted as playing time.
        silentClock_ = now;
        return;
    }
    AudioOutput::Scope scope(*output_);
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        freeBuffers_.push_back(buffer);
        --queuedBuffers_;
    }
    // A source that runs out of buffers stops by itself, and queue does not start it again.
    if (playing_ && queuedBuffers_ > 0) {
        ALint state = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) alSourcePlay(source_);
    }
}

void AudioStream::play() {
    if (playing_) return;
    playing_ = true;
    if (!output_) {
        silentClock_ = os::preciseSeconds();
        return;
    }
    AudioOutput::Scope scope(*output_);
    if (queuedBuffers_ > 0) alSourcePlay(source_);
}

void AudioStream::pause() {
    if (!playing_) return;
    // Counts the silent time up to now, while playing_ is still true.
    update();
    playing_ = false;
    if (!output_) return;
    AudioOutput::Scope scope(*output_);
    alSourcePause(source_);
}

void AudioStream::stop() {
    update();
    playing_ = false;
    if (!output_) {
        silentQueue_.clear();
        silentCarry_ = 0.0;
        queuedBuffers_ = 0;
        return;
    }
    AudioOutput::Scope scope(*output_);
    alSourceStop(source_);
    // A stopped source has processed all its buffers; the rewind puts it back
    // in its initial state for the next play.
    alSourceRewind(source_);
    // Detaches the whole queue, which OpenAL allows only on a source that is not playing or
    // paused; then every buffer is free again.
    alSourcei(source_, AL_BUFFER, 0);
    freeBuffers_ = allBuffers_;
    queuedBuffers_ = 0;
}

void AudioStream::setGain(float gain) {
    if (!output_) return;
    AudioOutput::Scope scope(*output_);
    alSourcef(source_, AL_GAIN, gain);
}

}  // namespace platform::media
