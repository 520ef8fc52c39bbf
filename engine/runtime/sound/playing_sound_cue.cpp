#include "engine/runtime/sound/playing_sound_cue.h"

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
    if (platform::audio::Cue* cue = getPlatformCue()) {
        cue->set3D(true);
        cue->setPosition({position_.x, position_.y, position_.z});
    }
}

}  // namespace Orvo
