#include <algorithm>

#include "platform/audio/openal/audio_state.h"

namespace platform::audio {

namespace {
constexpr int32_t CUE_FAIL = -1;
}

Cue::~Cue() { freeVoice(); }

const std::string& Cue::getName() const { return bank_->desc.cues[cueIndex_].name; }
bool Cue::isLooping() const { return bank_->desc.cues[cueIndex_].loop; }

int32_t Cue::play() {
    if (state_ != CueState::Prepared || !engine_->makeCurrent() || !wave_ || (wave_->buffer == 0 && !wave_->streamed))
        return CUE_FAIL;
    const CueDesc& desc = bank_->desc.cues[cueIndex_];
    if (desc.maxInstances > 0) {
        const auto playing = std::count_if(engine_->active.begin(), engine_->active.end(), [&](const auto& other) {
            return other->bank_ == bank_ && other->cueIndex_ == cueIndex_;
        });
        if (static_cast<uint32_t>(playing) >= desc.maxInstances) return CUE_FAIL;
    }
    if (engine_->freeVoices.empty()) return CUE_FAIL;
    std::unique_ptr<detail::WaveStream> stream;
    if (wave_->streamed) {
        std::string problem;
        stream = detail::WaveStream::open(wave_, desc.loop, problem);
        if (!stream) {
            engine_->problems.push_back("cue \"" + desc.name + "\": " + problem);
            return CUE_FAIL;
        }
    }
    source_ = engine_->takeVoice();
    if (source_ == 0) return CUE_FAIL;
    if (stream) {
        // The stream loops by itself, so that the queue goes on across the
        // seam.
        alSourcei(source_, AL_BUFFER, 0);
        alSourcei(source_, AL_LOOPING, AL_FALSE);
        stream_ = std::move(stream);
    } else {
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(wave_->buffer));
        alSourcei(source_, AL_LOOPING, desc.loop ? AL_TRUE : AL_FALSE);
    }
    alSourcef(source_, AL_PITCH, desc.pitch);
    applyPlacement();
    startVoice();
    state_ = CueState::Playing;
    silenced_ = false;
    applyGain();
    engine_->active.push_back(shared_from_this());
    return 0;
}

void Cue::startVoice() {
    engine_->wakeOutput();
    if (stream_) stream_->refill(source_);
    alSourcePlay(source_);
}

void Cue::serviceStream() {
    // Held for a zero gain, the voice is paused and uses nothing up; startVoice
    // refills it when it can be heard again. A voice that had run dry before
    // it was held stays stopped, and a stopped voice counts its whole queue
    // as played: refilled here, it would have the track decoded again at
    // every update for as long as it is held.
    if (silenced_) return;
    const bool queueMoved = stream_->refill(source_);
    const std::string problem = stream_->takeProblem();
    if (!problem.empty()) engine_->problems.push_back("cue \"" + getName() + "\": " + problem);
    // A voice stops only by running dry, and a stopped voice counts every
    // buffer it holds as played: while the queue stays as it was (no buffer
    // played, none queued), the voice is still going and is not asked.
    if (!queueMoved) return;
    ALint sourceState = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &sourceState);
    if (sourceState != AL_STOPPED) return;
    ALint queued = 0;
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0) {
        // Ran dry before this refill (updates held up): goes on from here.
        alSourcePlay(source_);
        return;
    }
    if (stream_->ended()) stop();
}

std::size_t Cue::getStreamBytes() const { return stream_ && source_ != 0 ? stream_->heldBytes() : 0; }

int32_t Cue::pause(bool paused) {
    if (!engine_->makeCurrent() || source_ == 0) return CUE_FAIL;
    if (paused && state_ == CueState::Playing) {
        alSourcePause(source_);
        state_ = CueState::Paused;
        return 0;
    }
    if (!paused && state_ == CueState::Paused) {
        state_ = CueState::Playing;
        silenced_ = false;
        applyGain();
        if (!silenced_) startVoice();
        return 0;
    }
    return CUE_FAIL;
}

int32_t Cue::stop() {
    if (state_ == CueState::Stopped) return CUE_FAIL;
    const bool hadVoice = source_ != 0;
    state_ = CueState::Stopped;
    // Kept alive across the removal from the active list.
    std::shared_ptr<Cue> self = hadVoice ? shared_from_this() : nullptr;
    freeVoice();
    if (self && engine_->alive) {
        engine_->removeActive(this);
        engine_->stopQueue.push_back(self);
    }
    return 0;
}

void Cue::release() {
    released_ = true;
    if (state_ == CueState::Playing && !isLooping()) return;  // ends on its own, doWork frees the voice
    stop();
}

void Cue::freeVoice() {
    if (source_ == 0) return;
    engine_->returnVoice(source_);
    source_ = 0;
    // The voice holds none of its buffers any more.
    stream_.reset();
}

int32_t Cue::setVariable(const std::string& name, float value) {
    const int index = engine_->findVariable(name, false);
    if (index < 0 || static_cast<std::size_t>(index) >= variables_.size()) return CUE_FAIL;
    int i = 0;
    for (const VariableDesc& variable : engine_->settings.variables) {
        if (!variable.global && i++ == index) value = std::clamp(value, variable.minimum, variable.maximum);
    }
    variables_[index] = value;
    if (source_ != 0 && engine_->makeCurrent()) applyGain();
    return 0;
}

int32_t Cue::getVariable(const std::string& name, float& value) const {
    const int index = engine_->findVariable(name, false);
    if (index < 0 || static_cast<std::size_t>(index) >= variables_.size()) return CUE_FAIL;
    value = variables_[index];
    return 0;
}

float Cue::getEffectiveGain() const {
    const CueDesc& desc = bank_->desc.cues[cueIndex_];
    float gain = desc.volume * engine_->categoryGain(desc.category);
    for (const VariableCurve& curve : desc.curves) {
        int index = engine_->findVariable(curve.variable, true);
        if (index >= 0) {
            gain *= curve.curve.gainAt(engine_->globalValues[index]);
            continue;
        }
        index = engine_->findVariable(curve.variable, false);
        if (index >= 0 && static_cast<std::size_t>(index) < variables_.size())
            gain *= curve.curve.gainAt(variables_[index]);
    }
    return std::max(gain, 0.0f);
}

void Cue::applyGain() {
    if (source_ == 0) return;
    const float gain = getEffectiveGain();
    alSourcef(source_, AL_GAIN, gain);
    // OpenAL mixes a playing source at any gain: a loop that cannot be
    // heard is paused, and plays on when it can be heard again. A sound
    // that ends plays out (it frees its voice at its end).
    if (state_ != CueState::Playing) return;
    const bool silent = gain <= 0.0f && isLooping();
    if (silent == silenced_) return;
    silenced_ = silent;
    if (silent) {
        alSourcePause(source_);
    } else {
        startVoice();
    }
}

bool Cue::isVoiceMixing() const {
    if (source_ == 0 || !engine_->makeCurrent()) return false;
    ALint sourceState = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &sourceState);
    return sourceState == AL_PLAYING;
}

void Cue::set3D(bool positioned) {
    positioned_ = positioned;
    if (source_ != 0 && engine_->makeCurrent()) applyPlacement();
}

void Cue::setPosition(const Position& position) {
    position_ = position;
    if (source_ != 0 && positioned_ && engine_->makeCurrent()) applyPlacement();
}

// The engine is left-handed (z forward), OpenAL right-handed (-z forward):
// z changes sign on the way down.
void Cue::applyPlacement() {
    if (source_ == 0) return;
    const CueDesc& desc = bank_->desc.cues[cueIndex_];
    if (positioned_) {
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source_, AL_POSITION, position_.x, position_.y, -position_.z);
        alSourcef(source_, AL_REFERENCE_DISTANCE, std::max(desc.minDistance, 0.0001f));
        alSourcef(source_, AL_ROLLOFF_FACTOR, std::max(desc.rolloff, 0.0f));
    } else {
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
    }
}

Position Cue::getVoicePosition() const {
    Position position;
    if (source_ != 0 && engine_->makeCurrent())
        alGetSource3f(source_, AL_POSITION, &position.x, &position.y, &position.z);
    return position;
}

}  // namespace platform::audio
