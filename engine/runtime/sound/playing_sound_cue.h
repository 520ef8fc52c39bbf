#pragma once
// A cue instance handed to callers: reference counted, with signals when it
// stops, pauses and resumes. Dropping the last reference of a playing
// one-shot cue lets the sound end on its own (its voice is freed then).
#include <memory>

#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"
#include "platform/math/vector.h"

namespace platform::audio {
class Cue;
}

namespace Orvo {

class Soundbank;

class PlayingSoundCue : public NamedObject {
public:
    explicit PlayingSoundCue(Soundbank* bank);
    ~PlayingSoundCue() override;

    // Emitted with the cue; slots may release it.
    sigslot::signal1<PlayingSoundCue&> stopped;
    sigslot::signal1<PlayingSoundCue&> paused;
    sigslot::signal1<PlayingSoundCue&> resumed;

    bool isStopped() const { return stopped_; }
    bool isPaused() const { return paused_; }
    // Nothing when the value is already set, when stopped or unprepared.
    void setPaused(bool value);
    // Stops once (emits stopped once); nothing without a prepared cue.
    void stop();
    // Positioned cues take it at the next sound update; others ignore it.
    virtual void setPosition(const platform::math::Vector3& position);

    Soundbank* getSoundbank() const { return bank_; }
    platform::audio::Cue* getPlatformCue() const { return cue_.get(); }

    // Used by the bank and the interface.
    void attach(std::shared_ptr<platform::audio::Cue> cue);
    void setPlaying(bool playing);
    // The sound ended on its own: both flags set; emits stopped when it was
    // not stopped yet.
    void onEnded();

private:
    std::shared_ptr<platform::audio::Cue> cue_;
    Soundbank* bank_;
    bool paused_ = true;
    bool stopped_ = true;
};

// The 3D cue variables of a cue at this position (engine coordinates):
// "Distance" to the listener, "OrientationAngle" in degrees between the
// listener's facing (+z) and the direction to the cue (0 … 180; 0 at the
// listener), "DopplerPitchScalar" (1: no movement).
struct Cue3DValues {
    float distance = 0.0f;
    float dopplerPitchScalar = 1.0f;
    float orientationAngle = 0.0f;
};
Cue3DValues cue3DValues(const platform::math::Vector3& position);

class Playing3DSoundCue : public PlayingSoundCue {
public:
    Playing3DSoundCue(Soundbank* bank, const platform::math::Vector3& position);

    void setPosition(const platform::math::Vector3& position) override { position_ = position; }
    const platform::math::Vector3& getPosition() const { return position_; }
    // Hands the position and the 3D cue variables to the voice.
    void apply3D();

private:
    platform::math::Vector3 position_;
};

}  // namespace Orvo
