#pragma once
// One OpenAL source fed with a queue of 16-bit buffers. Without an output
// the stream keeps time instead: queued sound counts as played at the rate
// the wall clock allows, so players behave the same without a device.
// Not thread-safe: its owner serialises the calls.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::media {

class AudioOutput;

class AudioStream {
public:
    static constexpr int32_t BUFFER_COUNT = 8;
    static constexpr int32_t BUFFER_FRAMES = 4096;

    AudioStream(std::shared_ptr<AudioOutput> output, int32_t sampleRate, int32_t channels);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // True while a buffer is free for more sound.
    bool wantsData() const;
    // Queues interleaved samples (one buffer's worth at most is sensible).
    void queue(const int16_t* samples, std::size_t frames);
    // Collects played buffers and restarts the source after an underrun.
    void update();

    void play();
    void pause();
    // Stops and drops everything queued.
    void stop();
    void setGain(float gain);

    // Nothing queued is left to play.
    bool drained() const { return queuedBuffers_ == 0; }
    int32_t channels() const { return channels_; }
    int32_t sampleRate() const { return sampleRate_; }

private:
    std::shared_ptr<AudioOutput> output_;
    int32_t sampleRate_;
    int32_t channels_;
    uint32_t source_ = 0;
    std::vector<uint32_t> freeBuffers_;
    std::vector<uint32_t> allBuffers_;
    int32_t queuedBuffers_ = 0;
    bool playing_ = false;

    // Without an output: frames waiting and the clock they are played by.
    std::vector<std::size_t> silentQueue_;
    double silentClock_ = 0.0;
    double silentCarry_ = 0.0;
};

}  // namespace platform::media
