#pragma once
// One music track (MP3, OGG or anything else FFmpeg decodes) streamed through
// OpenAL: decoded in small pieces and queued on one source by a worker
// thread, so the track keeps playing while the game runs.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/media/media_source.h"

namespace platform::media {

class AudioOutput;
class AudioStream;
class MediaReader;

class MusicStream {
public:
    enum class Pumping { Thread, Manual };

    // A null output means the shared default device; when there is none the
    // track still "plays" silently, in real time, so it still finishes.
    // Manual pumping (tests) leaves the refilling to explicit pump calls.
    explicit MusicStream(std::shared_ptr<AudioOutput> output = nullptr, Pumping pumping = Pumping::Thread);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Closes any previous track, then prepares the new one from its start,
    // stopped. MEDIA_OK, or MEDIA_E_UNSUPPORTED / MEDIA_E_DECODER when the
    // bytes hold no playable audio (the stream is then closed).
    int32_t open(std::unique_ptr<MediaSource> source);
    void close();
    bool isOpen() const;

    // Starts or resumes playing from the current position.
    int32_t play();
    // Holds the position; play resumes there.
    int32_t pause();
    // Ends playing and drops the queued sound, keeping the position.
    int32_t stop();
    // Hundredths of a decibel, limited to −10000 … 0 (−10000 is silence).
    int32_t setVolume(int32_t hundredthsOfDecibel);
    int32_t getVolume() const { return volume_.load(); }

    // True once every sample of the track has been played.
    bool isFinished() const;
    bool isPlaying() const;

    // Decodes and queues what the source needs, collects played buffers and
    // notices the end of the track. Safe to call from any thread.
    void pump();

    int32_t sampleRate() const;
    int32_t channels() const;

private:
    void worker();
    void pumpLocked();

    std::shared_ptr<AudioOutput> output_;
    std::unique_ptr<MediaReader> reader_;
    std::unique_ptr<AudioStream> stream_;
    std::atomic<int32_t> volume_{0};
    bool playing_ = false;
    bool finished_ = false;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace platform::media
