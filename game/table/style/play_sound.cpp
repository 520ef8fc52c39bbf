/*
 * Starts a named cue on the default sound bank and hands the returned cue object back at once, so
 * a caller owns nothing afterwards.
 */
#include "game/table/style/play_sound.h"

#include "engine/runtime/sound/playing_sound_cue.h"
#include "engine/runtime/sound/sound_banks.h"
#include "engine/runtime/sound/sound_interface.h"

namespace Solitaire {

void playSound(const std::wstring& cueName) {
    if (cueName.empty()) return;
    Orvo::SoundInterface* sound = Orvo::SoundInterface::existingInstance();
    if (!sound) return;
    Orvo::Soundbank* bank = sound->getDefaultSoundbank();
    if (!bank) return;
    if (Orvo::PlayingSoundCue* cue = bank->playCue(cueName, true)) cue->release();
}

}  // namespace Solitaire
