#include "engine/runtime/sound/playing_sound_cue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/runtime/sound/sound_interface.h"
#include "platform/audio/audio_engine.h"

namespace Orvo {

PlayingSoundCue::PlayingSoundCue(Soundbank* bank) : bank_(bank) {
    setName(L"PlayingSoundCue_" + std::to_wstring(getID()));
}

PlayingSoundCue::~PlayingSoundCue() {
    if (cue_) {
        if (SoundInterface* sound = SoundInterface::existingInstance()) sound->unregisterCue(cue_.get());
        // A playing one-shot sound plays to its end; anything else stops and
        // gives its voice back now.
        cue_->release();
    }
}

void PlayingSoundCue::attach(std::shared_ptr<platform::audio::Cue> cue) {
    SoundInterface* sound = SoundInterface::existingInstance();
    if (cue_ && sound) sound->unregisterCue(cue_.get());
    cue_ = std::move(cue);
    if (cue_ && sound) sound->registerCue(cue_.get(), this);
}

void PlayingSoundCue::setPlaying(bool playing) {
    paused_ = !playing;
    stopped_ = !playing;
}

void PlayingSoundCue::setPaused(bool value) {
    if (value == paused_ || stopped_ || !cue_) return;
    cue_->pause(value);
    paused_ = value;
    if (value)
        paused(*this);
    else
        resumed(*this);
}

void PlayingSoundCue::stop() {
    if (!cue_ || stopped_) return;
    stopped_ = true;
    cue_->stop();
    stopped(*this);
}

void PlayingSoundCue::onEnded() {
    if (stopped_ || !cue_) return;
    paused_ = true;
    stopped_ = true;
    stopped(*this);
}

void PlayingSoundCue::setPosition(const platform::math::Vector3&) {}

Playing3DSoundCue::Playing3DSoundCue(Soundbank* bank, const platform::math::Vector3& position)
    : PlayingSoundCue(bank), position_(position) {}

void Playing3DSoundCue::apply3D() {
    platform::audio::Cue* cue = getPlatformCue();
    if (!cue) return;
    cue->set3D(true);
    cue->setPosition({position_.x, position_.y, position_.z});
    // The cue variables a sound designer's curves can use. The listener sits
    // at the origin facing +z; nothing moves with a velocity, so there is no
    // Doppler shift. A settings file without these variables ignores them.
    const Cue3DValues values = cue3DValues(position_);
    cue->setVariable("Distance", values.distance);
    cue->setVariable("DopplerPitchScalar", values.dopplerPitchScalar);
    cue->setVariable("OrientationAngle", values.orientationAngle);
}

Cue3DValues cue3DValues(const platform::math::Vector3& position) {
    Cue3DValues values;
    const double x = position.x;
    const double y = position.y;
    const double z = position.z;
    const double distance = std::sqrt(x * x + y * y + z * z);
    values.distance = static_cast<float>(distance);
    if (distance > 0.0 && std::isfinite(distance)) {
        const double cosine = std::clamp(z / distance, -1.0, 1.0);
        values.orientationAngle = static_cast<float>(std::acos(cosine) * 180.0 / std::numbers::pi);
    }
    return values;
}

}  // namespace Orvo
