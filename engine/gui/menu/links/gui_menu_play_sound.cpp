#include "engine/gui/menu/links/gui_menu_play_sound.h"

#include "engine/core/xml_node.h"
#include "engine/runtime/sound/playing_sound_cue.h"
#include "engine/runtime/sound/sound_banks.h"
#include "engine/runtime/sound/sound_interface.h"

namespace Orvo {

void GUIMenuPlaySoundN::readConfig(XMLNode& node) {
    GUIMenuLinkN::readConfig(node);
    if (const XMLAttribute* attribute = node.findAttribute(L"CUE")) cue = attribute->getValue();
    if (const XMLAttribute* attribute = node.findAttribute(L"SOUNDBANK")) soundbank = attribute->getValue();
}

bool GUIMenuPlaySoundN::execute() {
    // A program running silent never made the sound interface; a menu click
    // must not make one.
    if (SoundInterface* sound = SoundInterface::existingInstance()) {
        if (Soundbank* bank = sound->getSoundbank(soundbank)) {
            if (PlayingSoundCue* playing = bank->playCue(cue, true)) playing->release();
        }
    }
    activateMenus();
    callEvents();
    return breakAfterAktion;
}

}  // namespace Orvo
