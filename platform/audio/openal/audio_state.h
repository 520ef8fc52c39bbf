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

struct WaveData {
    std::shared_ptr<EngineState> engine;
    ALuint buffer = 0;
    int channels = 1;
    int sampleRate = 0;
    uint32_t frames = 0;
    ~WaveData();
};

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

    // Makes this engine's context current; false once shut down.
    bool makeCurrent() const;
    ALuint takeVoice();
    void returnVoice(ALuint voice);
    void removeActive(const Cue* cue);
    int findVariable(const std::string& name, bool global) const;
    float categoryGain(const std::string& name, int depth = 0) const;
    void refreshGains();
};

// Decodes one WAV/OGG/FLAC file (libsndfile) into a new OpenAL buffer.
std::shared_ptr<WaveData> decodeWave(const std::shared_ptr<EngineState>& engine, const uint8_t* data, std::size_t size,
                                     std::string& error);

}  // namespace detail
}  // namespace platform::audio
