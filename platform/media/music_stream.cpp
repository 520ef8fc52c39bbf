/*
 * Plays one music track by moving decoded samples from a MediaReader into an AudioStream. Playing
 * calls and the worker thread share the reader, the stream and the flags under mutex_, and both
 * refill through pumpLocked. The worker does so every PUMP_INTERVAL; with manual pumping, play and
 * pump do it. A track is finished once the reader has no more sound and the queue has drained.
 */
#include "platform/media/music_stream.h"

#include <chrono>

#include "platform/media/audio_output.h"
#include "platform/media/audio_stream.h"
#include "platform/media/media_reader.h"
#include "platform/media/media_result.h"

namespace platform::media {

namespace {

// Well below the ~0.7 s the queued buffers last, so they never run dry.
constexpr auto PUMP_INTERVAL = std::chrono::milliseconds(20);

}  // namespace

MusicStream::MusicStream(std::shared_ptr<AudioOutput> output, Pumping pumping)
    : output_(output ? std::move(output) : AudioOutput::shared()) {
    // Started in the body, when all members the worker uses have been constructed.
    if (pumping == Pumping::Thread) thread_ = std::thread(&MusicStream::worker, this);
}

MusicStream::~MusicStream() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so the worker cannot miss the notification between testing quit_ and
        // starting to wait. The lock is released before join because the worker needs it to leave
        // its wait.
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    close();
}

int32_t MusicStream::open(std::unique_ptr<MediaSource> source) {
    close();
    auto reader = std::make_unique<MediaReader>();
    // Opening and decoder setup run without the lock, so other calls are not held up meanwhile.
    // The old track is already closed, so a failure leaves nothing open.
    const int32_t result = reader->open(std::move(source), false);
    if (failed(result)) return result;
    auto stream = std::make_unique<AudioStream>(output_, reader->sampleRate(), reader->channels());
    // The volume outlives a track, so the new one starts at the last level set.
    stream->setGain(gainFromVolume(volume_.load()));
    std::lock_guard<std::mutex> lock(mutex_);
    reader_ = std::move(reader);
    stream_ = std::move(stream);
    playing_ = false;
    finished_ = false;
    return MEDIA_OK;
}

void MusicStream::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    stream_.reset();
    reader_.reset();
    playing_ = false;
    finished_ = false;
}

bool MusicStream::isOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reader_ != nullptr;
}

int32_t MusicStream::play() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stream_) return MEDIA_E_NOT_OPEN;
        playing_ = true;
        // Fill first, so the source starts with sound queued.
        pumpLocked();
        stream_->play();
    }
    wake_.notify_all();
    return MEDIA_OK;
}

int32_t MusicStream::pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stream_) return MEDIA_E_NOT_OPEN;
    playing_ = false;
    stream_->pause();
    return MEDIA_OK;
}

int32_t MusicStream::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stream_) return MEDIA_E_NOT_OPEN;
    playing_ = false;
    stream_->stop();
    return MEDIA_OK;
}

int32_t MusicStream::setVolume(int32_t hundredthsOfDecibel) {
    const int32_t limited = hundredthsOfDecibel > 0 ? 0 : (hundredthsOfDecibel < -10000 ? -10000 : hundredthsOfDecibel);
    // Stored even when no track is open: the call then returns MEDIA_E_NOT_OPEN, but the next open
    // uses the value. 500 becomes 0, and −12000 becomes −10000.
    volume_.store(limited);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stream_) return MEDIA_E_NOT_OPEN;
    stream_->setGain(gainFromVolume(limited));
    return MEDIA_OK;
}

bool MusicStream::isFinished() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
}

bool MusicStream::isPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return playing_;
}

int32_t MusicStream::sampleRate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reader_ ? reader_->sampleRate() : 0;
}

int32_t MusicStream::channels() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reader_ ? reader_->channels() : 0;
}

void MusicStream::pump() {
    std::lock_guard<std::mutex> lock(mutex_);
    pumpLocked();
}

// The caller must hold mutex_. Does nothing while paused, stopped or finished.
void MusicStream::pumpLocked() {
    if (!stream_ || !playing_ || finished_) return;
    stream_->update();
    std::vector<int16_t> samples;
    bool ended = false;
    while (stream_->wantsData()) {
        samples.clear();
        const std::size_t frames = reader_->readAudio(samples, AudioStream::BUFFER_FRAMES);
        if (frames == 0) {
            ended = true;
            break;
        }
        stream_->queue(samples.data(), frames);
    }
    // The reader runs out before the last queued sound is heard. Until the queue is drained, later
    // calls read 0 frames again and repeat this test.
    if (ended && stream_->drained()) finished_ = true;
}

void MusicStream::worker() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        pumpLocked();
        // Waiting releases mutex_, which lets the other calls in. An early wake-up only causes one
        // more pump.
        wake_.wait_for(lock, PUMP_INTERVAL);
    }
}

}  // namespace platform::media
