#pragma once
// Internal to platform/audio: the state an engine shares with its banks and
// cues. Banks and cues keep it alive, so a cue released after the engine's
// shut-down finds it marked dead and touches no OpenAL object.
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_engine.h"

namespace platform::audio {
namespace detail {

// A wave of a bank: its sound file's bytes within the bank's, and the OpenAL
// buffer of its samples once a cue has used it.
struct WaveData {
    std::shared_ptr<EngineState> engine;
    ALuint buffer = 0;
    int channels = 1;
    int sampleRate = 0;
    uint32_t frames = 0;
    std::shared_ptr<const std::vector<uint8_t>> bankBytes;  // until decoded
    const uint8_t* encoded = nullptr;
    std::size_t encodedSize = 0;
    ~WaveData();
};

// Decodes the wave's sound file (WAV/OGG/FLAC, libsndfile) into its OpenAL
// buffer unless that was done; false, with error, when its samples cannot be
// read or the engine refuses them.
bool decodeWaveSamples(WaveData& wave, std::string& error);

struct SoundBankData {
    SoundBankDesc desc;
};

struct EngineState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool alive = false;
    int sampleRate = 0;
    uint32_t mixChannels = 2;
    void (*renderSamples)(ALCdevice*, ALCvoid*, ALCsizei) = nullptr;

    GlobalSettings settings;
    std::vector<float> globalValues;  // by index of settings.variables

    std::vector<ALuint> voices;
    std::vector<ALuint> freeVoices;
    // Cues holding a voice; kept alive here so that a released one-shot cue
    // plays to its end.
    std::vector<std::shared_ptr<Cue>> active;
    std::vector<std::shared_ptr<Cue>> stopQueue;
    std::function<void(Cue&)> stopHandler;
    std::map<std::string, std::weak_ptr<WaveBank>> waveBanks;

    // The output device is paused while nothing can be heard, so that its
    // mixing thread stops waking (ALC_SOFT_pause_device; null without it,
    // and for loopback devices, which mix only when asked).
    void(ALC_APIENTRY* pauseDevice)(ALCdevice*) = nullptr;
    void(ALC_APIENTRY* resumeDevice)(ALCdevice*) = nullptr;
    bool outputPaused = false;
    // Consecutive doWork calls that found nothing to hear.
    uint32_t quietWorks = 0;
    uint32_t works = 0;  // doWork calls so far

    // Makes this engine's context current; false once shut down.
    bool makeCurrent() const;
    ALuint takeVoice();
    void returnVoice(ALuint voice);
    void removeActive(const Cue* cue);
    int findVariable(const std::string& name, bool global) const;
    float categoryGain(const std::string& name, int depth = 0) const;
    void refreshGains();
    // Resumes a paused output; called before any voice starts to play.
    void wakeOutput();
    // Pauses the output once nothing could be heard for a while (a count
    // of doWork calls), resumes it as soon as something can.
    void noteAudible(bool audible);
};

}  // namespace detail
}  // namespace platform::audio
