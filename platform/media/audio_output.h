#pragma once
// The OpenAL device and context that media playback plays into. Media keeps
// a context of its own and makes it current only per thread around its own
// calls, so it never disturbs the sound system's context.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::media {

class AudioOutput {
public:
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // The default device, shared by every player while one holds it; null
    // when there is no audio device (playback then runs silent).
    static std::shared_ptr<AudioOutput> shared();
    // A loopback device that mixes stereo samples only when asked
    // (render); null when the OpenAL library lacks loopback support.
    static std::shared_ptr<AudioOutput> openLoopback(int32_t sampleRate);

    bool isLoopback() const { return loopback_; }
    int32_t sampleRate() const { return sampleRate_; }
    // Mixes the next frames of a loopback device (interleaved stereo, 16-bit).
    std::vector<int16_t> render(int32_t frames);

    // Makes this output's context current on the calling thread for the
    // guard's lifetime, restoring the previous one afterwards.
    class Scope {
    public:
        explicit Scope(const AudioOutput& output);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        void* previous_ = nullptr;
        bool threadLocal_ = false;
    };

private:
    AudioOutput() = default;

    void* device_ = nullptr;
    void* context_ = nullptr;
    bool loopback_ = false;
    int32_t sampleRate_ = 0;
};

// Volume in hundredths of a decibel (−10000 … 0) as a linear gain: 0 is 1.0,
// −10000 and below is exactly 0 (silence), above 0 is limited to 1.0.
float gainFromVolume(int32_t hundredthsOfDecibel);

}  // namespace platform::media
