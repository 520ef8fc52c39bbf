#include <AL/alext.h>

#include <algorithm>
#include <future>
#include <mutex>

#include "platform/audio/openal/audio_state.h"
#include "platform/os/test_reset.h"

namespace platform::audio {

namespace {

// Enough for every effect of a card game at once; the device may offer fewer.
constexpr uint32_t VOICE_POOL_SIZE = 32;

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

bool detail::EngineState::makeCurrent() const {
    if (!alive) return false;
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    return true;
}

ALuint detail::EngineState::takeVoice() {
    if (freeVoices.empty()) return 0;
    const ALuint voice = freeVoices.back();
    freeVoices.pop_back();
    return voice;
}

void detail::EngineState::returnVoice(ALuint voice) {
    if (voice == 0 || !makeCurrent()) return;
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, 0);
    freeVoices.push_back(voice);
}

void detail::EngineState::removeActive(const Cue* cue) {
    active.erase(std::remove_if(active.begin(), active.end(), [cue](const auto& entry) { return entry.get() == cue; }),
                 active.end());
}

int detail::EngineState::findVariable(const std::string& name, bool global) const {
    int index = 0;
    for (const VariableDesc& variable : settings.variables) {
        if (variable.global == global) {
            if (variable.name == name) return index;
            ++index;
        }
    }
    return -1;
}

float detail::EngineState::categoryGain(const std::string& name, int depth) const {
    // Parent chains are data; a cycle or a deep chain stops here.
    if (depth > 16 || name.empty()) return 1.0f;
    for (const CategoryDesc& category : settings.categories) {
        if (category.name != name) continue;
        float gain = category.volume;
        if (!category.variable.empty()) {
            const int variable = findVariable(category.variable, true);
            if (variable >= 0) gain *= category.curve.gainAt(globalValues[variable]);
        }
        return gain * categoryGain(category.parent, depth + 1);
    }
    return 1.0f;
}

void detail::EngineState::refreshGains() {
    for (const auto& cue : active) cue->applyGain();
}

namespace {

// doWork runs once per update: about half a second at 60 updates a second.
// A short pause between two sounds keeps the output running, so a quick
// series of clicks does not stop and start the device for each.
constexpr uint32_t QUIET_WORKS_BEFORE_PAUSE = 30;

// A loop ends only when the device stops it (a lost output), so playing
// loops are asked for their state once in this many doWork calls (about
// twice a second), sounds that end at every call.
constexpr uint32_t WORKS_BETWEEN_LOOP_CHECKS = 30;

}  // namespace

void detail::EngineState::wakeOutput() {
    quietWorks = 0;
    if (!outputPaused || device == nullptr || resumeDevice == nullptr) return;
    alcGetError(device);
    resumeDevice(device);
    // A device that cannot start again stays marked paused and is tried
    // again with the next sound.
    if (alcGetError(device) == ALC_NO_ERROR) outputPaused = false;
}

void detail::EngineState::noteAudible(bool audible) {
    if (audible) {
        wakeOutput();
        return;
    }
    if (outputPaused || pauseDevice == nullptr || device == nullptr) return;
    if (++quietWorks < QUIET_WORKS_BEFORE_PAUSE) return;
    alcGetError(device);
    pauseDevice(device);
    outputPaused = alcGetError(device) == ALC_NO_ERROR;
}

namespace {

std::shared_ptr<detail::EngineState> newState(const RuntimeParams& params) {
    auto state = std::make_shared<detail::EngineState>();
    state->streamingThreshold = DEFAULT_STREAMING_THRESHOLD;
    state->settings = params.settings;
    for (const VariableDesc& variable : state->settings.variables) {
        if (variable.global) state->globalValues.push_back(variable.initial);
    }
    return state;
}

// Context set-up shared by both device kinds: listener at the origin facing
// engine +z (OpenAL -z), the voice pool.
bool finishState(detail::EngineState& state, std::string* error) {
    if (!state.context || !alcMakeContextCurrent(state.context)) {
        setError(error, "cannot make an OpenAL context");
        return false;
    }
    state.alive = true;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, 1.0f);
    for (uint32_t i = 0; i < VOICE_POOL_SIZE; ++i) {
        ALuint source = 0;
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR || source == 0) break;
        state.voices.push_back(source);
    }
    // Taken from the back: the first voices go out first.
    state.freeVoices.assign(state.voices.rbegin(), state.voices.rend());
    if (state.voices.empty()) {
        setError(error, "OpenAL offers no sources");
        return false;
    }
    return true;
}

struct OpenedOutput {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

OpenedOutput openOutputNow(const std::string* deviceName) {
    OpenedOutput opened;
    opened.device = alcOpenDevice(deviceName != nullptr ? deviceName->c_str() : nullptr);
    // No voice is routed to an effect slot: without auxiliary sends the
    // context's voices are made smaller (less to clear when it is made).
    // The engine takes its voices from a pool of its own: the context makes
    // room for those (and a few more) instead of OpenAL Soft's 256, which
    // held about 8 MB of mixing buffers.
    // No ALC_REFRESH: OpenAL Soft 1.19 kept its own period when asked for
    // 25 or 30 a second (its null output reported 43 at 44.1 kHz either
    // way), so its mixing thread's wake-ups are not made fewer from here.
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS,
                                 0,
                                 ALC_MONO_SOURCES,
                                 static_cast<ALCint>(VOICE_POOL_SIZE),
                                 ALC_STEREO_SOURCES,
                                 static_cast<ALCint>(VOICE_POOL_SIZE / 4),
                                 0};
    if (opened.device) opened.context = alcCreateContext(opened.device, attributes);
    return opened;
}

void closeOutput(const OpenedOutput& opened) {
    if (opened.context) alcDestroyContext(opened.context);
    if (opened.device) alcCloseDevice(opened.device);
}

// The device being opened ahead of Engine::create, if any.
class OutputOpenedAhead {
public:
    ~OutputOpenedAhead() { discard(); }

    void start(const char* deviceName) {
        const std::lock_guard lock(mutex_);
        if (pending_.valid()) return;
        named_ = deviceName != nullptr;
        name_ = named_ ? deviceName : "";
        const std::string* name = named_ ? &name_ : nullptr;
        pending_ = std::async(std::launch::async, [name] { return openOutputNow(name); });
    }

    // The device and context opened ahead for this name; false when none
    // was started for it (one opened for another name is closed).
    bool take(const char* deviceName, OpenedOutput& out) {
        const std::lock_guard lock(mutex_);
        if (!pending_.valid()) return false;
        const OpenedOutput opened = pending_.get();
        const bool same = (deviceName != nullptr) == named_ && (deviceName == nullptr || name_ == deviceName);
        if (!same) {
            closeOutput(opened);
            return false;
        }
        out = opened;
        return true;
    }

    // Waits for an open still under way and closes what it opened.
    void discard() {
        const std::lock_guard lock(mutex_);
        if (pending_.valid()) closeOutput(pending_.get());
    }

private:
    std::mutex mutex_;
    std::future<OpenedOutput> pending_;
    bool named_ = false;
    std::string name_;  // read by the worker while pending_ is valid
};

OutputOpenedAhead& outputOpenedAhead() {
    static OutputOpenedAhead ahead;
    return ahead;
}

}  // namespace

void Engine::openOutputAhead(const char* deviceName) { outputOpenedAhead().start(deviceName); }

std::unique_ptr<Engine> Engine::create(const RuntimeParams& params, uint32_t flags, std::string* error,
                                       const char* deviceName) {
    (void)flags;
    auto state = newState(params);
    OpenedOutput opened;
    // A device that was not there a moment ago may be there now.
    if (!outputOpenedAhead().take(deviceName, opened) || !opened.device) {
        const std::string name = deviceName != nullptr ? deviceName : "";
        opened = openOutputNow(deviceName != nullptr ? &name : nullptr);
    }
    state->device = opened.device;
    if (!state->device) {
        setError(error, "no audio device");
        return nullptr;
    }
    state->context = opened.context;
    std::unique_ptr<Engine> engine(new Engine());
    engine->state_ = state;
    if (!finishState(*state, error)) return nullptr;  // the destructor cleans up
    if (alcIsExtensionPresent(state->device, "ALC_SOFT_pause_device")) {
        state->pauseDevice =
            reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(state->device, "alcDevicePauseSOFT"));
        state->resumeDevice =
            reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(state->device, "alcDeviceResumeSOFT"));
        if (state->pauseDevice == nullptr || state->resumeDevice == nullptr) {
            state->pauseDevice = nullptr;
            state->resumeDevice = nullptr;
        }
    }
    ALCint frequency = 0;
    alcGetIntegerv(state->device, ALC_FREQUENCY, 1, &frequency);
    state->sampleRate = frequency;
    return engine;
}

std::unique_ptr<Engine> Engine::createLoopback(const RuntimeParams& params, uint32_t flags, int sampleRate,
                                               std::string* error) {
    (void)flags;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        setError(error, "OpenAL has no loopback device");
        return nullptr;
    }
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !renderSamples) {
        setError(error, "OpenAL has no loopback device");
        return nullptr;
    }
    auto state = newState(params);
    state->loopback = true;
    state->sampleRate = sampleRate;
    state->renderSamples = renderSamples;
    state->device = openLoopback(nullptr);
    if (!state->device) {
        setError(error, "cannot open the loopback device");
        return nullptr;
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    state->context = alcCreateContext(state->device, attributes);
    std::unique_ptr<Engine> engine(new Engine());
    engine->state_ = state;
    if (!finishState(*state, error)) return nullptr;
    return engine;
}

Engine::~Engine() { shutDown(); }

void Engine::shutDown() {
    if (!state_) return;
    detail::EngineState& state = *state_;
    if (state.alive) {
        alcMakeContextCurrent(state.context);
        for (ALuint voice : state.voices) {
            alSourceStop(voice);
            alSourcei(voice, AL_BUFFER, 0);
        }
        // The voices hold no stream buffer any more: the streams delete
        // theirs while the context is there.
        for (const auto& cue : state.active) {
            cue->source_ = 0;
            cue->state_ = CueState::Stopped;
            cue->stream_.reset();
        }
        state.active.clear();
        state.stopQueue.clear();
        if (!state.voices.empty()) alDeleteSources(static_cast<ALsizei>(state.voices.size()), state.voices.data());
        state.voices.clear();
        state.freeVoices.clear();
        // Buffers still held by banks and cues are deleted now; their owners
        // find the engine dead and leave them alone.
        for (auto& entry : state.waveBanks) {
            if (auto bank = entry.second.lock()) {
                for (auto& wave : bank->waves_) {
                    if (wave && wave->buffer) alDeleteBuffers(1, &wave->buffer);
                    if (wave) wave->buffer = 0;
                }
            }
        }
        state.waveBanks.clear();
        state.alive = false;
    }
    // A paused device is closed as it is.
    state.pauseDevice = nullptr;
    state.resumeDevice = nullptr;
    if (state.context) {
        if (alcGetCurrentContext() == state.context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(state.context);
        state.context = nullptr;
    }
    if (state.device) {
        alcCloseDevice(state.device);
        state.device = nullptr;
    }
    state.stopHandler = nullptr;
    state.problemHandler = nullptr;
}

bool Engine::render(float* samples, uint32_t frames) {
    if (!state_ || !state_->loopback || !state_->makeCurrent() || !state_->renderSamples) return false;
    state_->renderSamples(state_->device, samples, static_cast<ALCsizei>(frames));
    return true;
}

int Engine::getSampleRate() const { return state_ ? state_->sampleRate : 0; }
uint32_t Engine::getMixChannels() const { return state_ ? state_->mixChannels : 0; }

uint16_t Engine::getGlobalVariableIndex(const std::string& name) const {
    const int index = state_ ? state_->findVariable(name, true) : -1;
    return index < 0 ? INVALID_INDEX : static_cast<uint16_t>(index);
}

int32_t Engine::setGlobalVariable(uint16_t index, float value) {
    if (!state_ || index >= state_->globalValues.size()) return -1;
    int i = 0;
    for (const VariableDesc& variable : state_->settings.variables) {
        if (!variable.global) continue;
        if (i++ == index) value = std::clamp(value, variable.minimum, variable.maximum);
    }
    // The game sets its fading variables at every update: an unchanged
    // value changes no gain.
    if (state_->globalValues[index] == value) return 0;
    state_->globalValues[index] = value;
    if (state_->makeCurrent()) state_->refreshGains();
    return 0;
}

int32_t Engine::getGlobalVariable(uint16_t index, float& value) const {
    if (!state_ || index >= state_->globalValues.size()) return -1;
    value = state_->globalValues[index];
    return 0;
}

void Engine::setStopHandler(std::function<void(Cue&)> handler) {
    if (state_) state_->stopHandler = std::move(handler);
}

void Engine::setProblemHandler(std::function<void(const std::string&)> handler) {
    if (state_) state_->problemHandler = std::move(handler);
}

void Engine::setStreamingThreshold(std::size_t decodedBytes) {
    if (state_) state_->streamingThreshold = decodedBytes;
}

void Engine::doWork() {
    if (!state_ || !state_->makeCurrent()) return;
    detail::EngineState& state = *state_;
    // Copy: finishing a cue removes it from the active list. The copy's room
    // is kept for the next call (taken out meanwhile, so that a call from
    // within makes its own).
    std::vector<std::shared_ptr<Cue>> active;
    active.swap(state.workList);
    active.assign(state.active.begin(), state.active.end());
    const bool askLoops = ++state.works % WORKS_BETWEEN_LOOP_CHECKS == 0;
    for (const auto& cue : active) {
        if (cue->state_ != CueState::Playing || cue->source_ == 0) continue;
        if (cue->stream_) {
            cue->serviceStream();
            continue;
        }
        if (!askLoops && cue->isLooping()) continue;
        ALint sourceState = AL_STOPPED;
        alGetSourcei(cue->source_, AL_SOURCE_STATE, &sourceState);
        if (sourceState == AL_STOPPED) cue->stop();
    }
    std::vector<std::string> problems;
    problems.swap(state.problems);
    for (const std::string& problem : problems) {
        if (state.problemHandler) state.problemHandler(problem);
    }
    // Delivered from a copy, so that handlers may stop or start cues; the
    // copy keeps every notified cue alive until it is through.
    std::vector<std::shared_ptr<Cue>> queue;
    queue.swap(state.stopQueue);
    for (const auto& cue : queue) {
        if (!cue->released_ && state.stopHandler) state.stopHandler(*cue);
    }
    // Something can be heard while a cue plays that is not held for a zero
    // gain; a handler above may have started one.
    const bool audible = std::any_of(state.active.begin(), state.active.end(), [](const auto& cue) {
        return cue->state_ == CueState::Playing && cue->source_ != 0 && !cue->silenced_;
    });
    state.noteAudible(audible);
    active.clear();
    if (state.workList.capacity() < active.capacity()) state.workList.swap(active);
}

bool Engine::isOutputPaused() const { return state_ && state_->outputPaused; }

uint32_t Engine::getVoiceCount() const { return state_ ? static_cast<uint32_t>(state_->voices.size()) : 0; }
uint32_t Engine::getFreeVoiceCount() const { return state_ ? static_cast<uint32_t>(state_->freeVoices.size()) : 0; }

}  // namespace platform::audio

ORVO_REGISTER_TEST_RESET(Platform, [] { platform::audio::outputOpenedAhead().discard(); })
