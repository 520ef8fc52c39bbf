#pragma once
// The SOUND link: starts the cue CUE of the sound bank SOUNDBANK and lets it
// play to its end on its own, then does the base action. Without sound, or
// with a bank or cue that does not exist, only the base action happens.
#include <string>

#include "engine/gui/menu/gui_menu_link.h"

namespace Orvo {

class GUIMenuPlaySoundN : public GUIMenuLinkN {
public:
    void readConfig(XMLNode& node) override;
    bool execute() override;

    const std::wstring& getCue() const { return cue; }
    const std::wstring& getSoundbank() const { return soundbank; }

private:
    std::wstring cue;
    std::wstring soundbank;
};

}  // namespace Orvo
