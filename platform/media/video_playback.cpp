/*
 * Plays a video against the precise clock, with a reader that delivers pictures and sound, an
 * optional audio stream and an optional renderer. The order is open, attach, start, then update
 * again and again; a new open drops the renderer, so attach has to follow it. Each update tops up
 * the sound, takes the pictures that are due and draws the latest of them. One decoded picture can
 * wait in pending_ until its time comes. Pictures and sound end separately, and playback finishes
 * once both are done.
 */
#include "platform/media/video_playback.h"

#include <algorithm>

#include "platform/media/audio_output.h"
#include "platform/media/audio_stream.h"
#include "platform/media/decoder_process.h"
#include "platform/media/media_reader.h"
#include "platform/media/media_result.h"
#include "platform/media/video_renderer.h"
#include "platform/os/clock.h"
#include "platform/window/window.h"

namespace platform::media {

// The reader exists from construction on, so the size and rate getters need no null check before
// open. makeReader reads decoding_, which therefore has to stay declared ahead of reader_.
VideoPlayback::VideoPlayback(std::shared_ptr<AudioOutput> output, Decoding decoding)
    : output_(output ? std::move(output) : AudioOutput::shared()), decoding_(decoding), reader_(makeReader()) {}

std::unique_ptr<DecodedStreams> VideoPlayback::makeReader() const {
    if (decoding_ == Decoding::SEPARATE_PROCESS) return std::make_unique<DecoderProcess>();
    return std::make_unique<MediaReader>();
}

VideoPlayback::~VideoPlayback() {
    stop();
    // The renderer frees its GL objects while the window still exists.
    renderer_.reset();
    sound_.reset();
}

int32_t VideoPlayback::open(std::unique_ptr<MediaSource> source) {
    // stop may set finished_, so it has to run before the flags are cleared below.
    stop();
    sound_.reset();
    renderer_.reset();
    finished_ = false;
    started_ = false;
    pictureEnded_ = false;
    soundEnded_ = false;
    pendingTime_ = -1.0;
    lastPictureTime_ = 0.0;
    pictureEndTime_ = 0.0;
    framesShown_ = 0;
    reader_ = makeReader();
    const int32_t result = reader_->open(std::move(source), true);
    if (failed(result)) {
        // A fresh reader replaces the failed one, so nothing of the rejected source is kept.
        reader_ = makeReader();
        return result;
    }
    // Black until the first picture is due.
    frame_.assign(static_cast<std::size_t>(reader_->width()) * reader_->height() * 4, 0);
    // Every fourth byte is alpha; setting it to 255 makes the black opaque.
    for (std::size_t i = 3; i < frame_.size(); i += 4) frame_[i] = 255;
    if (reader_->hasAudio()) {
        sound_ = std::make_unique<AudioStream>(output_, reader_->sampleRate(), reader_->channels());
    }
    return MEDIA_OK;
}

int32_t VideoPlayback::attach(window::WindowTag* window, int32_t x, int32_t y, int32_t width, int32_t height) {
    // The renderer's texture takes its size from the reader, so open must have succeeded first.
    if (!reader_->hasVideo()) return MEDIA_E_NOT_OPEN;
    window_ = window;
    areaX_ = x;
    areaY_ = y;
    areaWidth_ = width;
    areaHeight_ = height;
    renderer_.reset();
    // A window without a GL context (headless) shows nothing, but the video
    // still runs its course.
    if (window == nullptr || window::glContext(window) == nullptr) return MEDIA_OK;
    renderer_ = std::make_unique<VideoRenderer>();
    if (!renderer_->init(window, reader_->width(), reader_->height())) {
        // The playback stays usable after this failure: start and update skip drawing when there
        // is no renderer.
        renderer_.reset();
        return MEDIA_E_OUTPUT;
    }
    return MEDIA_OK;
}

int32_t VideoPlayback::start() {
    if (!reader_->hasVideo()) return MEDIA_E_NOT_OPEN;
    started_ = true;
    finished_ = false;
    startTime_ = now();
    if (sound_) {
        // Sound is queued before play, so the stream has data from its first moment.
        feedAudio();
        sound_->play();
    }
    // Straight after open this is the black frame, so the window is cleared before the first
    // picture is due.
    if (renderer_) renderer_->draw(frame_, areaX_, areaY_, areaWidth_, areaHeight_);
    return MEDIA_OK;
}

double VideoPlayback::now() const { return os::preciseSeconds(); }

// Moves sound from the reader to the stream in blocks of at most BUFFER_FRAMES until the stream
// wants no more. A read of zero frames marks the end for good; only open clears soundEnded_ again.
void VideoPlayback::feedAudio() {
    if (!sound_) return;
    sound_->update();
    std::vector<int16_t> samples;
    while (!soundEnded_ && sound_->wantsData()) {
        samples.clear();
        const std::size_t frames = reader_->readAudio(samples, AudioStream::BUFFER_FRAMES);
        if (frames == 0) {
            soundEnded_ = true;
            break;
        }
        sound_->queue(samples.data(), frames);
    }
}

bool VideoPlayback::update() {
    if (!started_ || finished_) return false;
    // The time is taken once, so slow decoding inside this call cannot make further pictures due
    // and keep the loop running.
    const double elapsed = now() - startTime_;
    feedAudio();

    bool shown = false;
    while (!pictureEnded_) {
        // A negative pendingTime_ means no picture is waiting. One left over from an earlier
        // update is not read again. With pictures at 0.0, 0.1 and 0.2 s and a first update at 0.15
        // s, the first two pass through frame_ and the third stays pending.
        if (pendingTime_ < 0.0 && !reader_->readVideo(pending_, reader_->width(), reader_->height(), pendingTime_)) {
            pictureEnded_ = true;
            pendingTime_ = -1.0;
            // The last picture stays for one frame's time.
            pictureEndTime_ = lastPictureTime_ + 1.0 / std::max(frameRate(), 1.0);
            break;
        }
        if (pendingTime_ > elapsed) break;
        // Pictures that are already late are skipped over; the last due one
        // is shown.
        frame_.swap(pending_);
        lastPictureTime_ = pendingTime_;
        pendingTime_ = -1.0;
        // Pictures skipped for being late are counted too: the example above adds 2 but draws
        // once.
        ++framesShown_;
        shown = true;
    }
    if (shown && renderer_) renderer_->draw(frame_, areaX_, areaY_, areaWidth_, areaHeight_);

    // The reader running dry is not enough: sound already queued must still be played out.
    const bool soundDone = !sound_ || (soundEnded_ && sound_->drained());
    if (pictureEnded_ && elapsed >= pictureEndTime_ && soundDone) {
        finished_ = true;
        if (sound_) sound_->stop();
    }
    return !finished_;
}

void VideoPlayback::stop() {
    if (sound_) sound_->stop();
    // A playback that was never started does not count as finished.
    if (started_) finished_ = true;
}

int32_t VideoPlayback::width() const { return reader_->width(); }
int32_t VideoPlayback::height() const { return reader_->height(); }
double VideoPlayback::frameRate() const { return reader_->frameRate(); }
bool VideoPlayback::hasAudio() const { return reader_->hasAudio(); }

// Lets the caller's loop wait between updates. With the next picture at 0.20 s and 0.15 s elapsed
// it returns 0.05. The rate is raised to at least 1, so a rate of zero gives one second and not a
// division by zero.
double VideoPlayback::secondsToNextFrame() const {
    if (!started_) return 0.0;
    // Nothing waiting (the pictures ended, the sound plays on): come back
    // about a frame later.
    if (pendingTime_ < 0.0) return 1.0 / std::max(frameRate(), 1.0);
    return std::max(0.0, pendingTime_ - (now() - startTime_));
}

}  // namespace platform::media
