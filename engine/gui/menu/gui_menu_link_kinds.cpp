// The link kinds the engine ships register here.
#include "engine/gui/menu/gui_menu_link_factory.h"
#include "engine/gui/menu/links/gui_menu_blend_to_goals.h"
#include "engine/gui/menu/links/gui_menu_combination.h"
#include "engine/gui/menu/links/gui_menu_create_click.h"
#include "engine/gui/menu/links/gui_menu_edit_label.h"
#include "engine/gui/menu/links/gui_menu_link_undo.h"
#include "engine/gui/menu/links/gui_menu_play_sound.h"

namespace Orvo {

// Enters one creator for each link kind the engine ships into the factory's table. The lambdas
// capture nothing and spell out the base class as return type, which lets them convert to the
// plain function pointer the table holds. Each call of a creator makes a fresh link with its
// defaults, and registering a word again replaces its entry.
void registerStandardGUIMenuLinkTypes() {
    registerGUIMenuLinkType(L"CREATE_CLICK", []() -> GUIMenuLinkN* { return new GUIMenuCreateClickN(); });
    registerGUIMenuLinkType(L"UNDO", []() -> GUIMenuLinkN* { return new GUIMenuLinkNUndo(); });
    registerGUIMenuLinkType(L"EDIT_LABEL", []() -> GUIMenuLinkN* { return new GUIMenuEditLabelN(); });
    registerGUIMenuLinkType(L"BLENDGOAL", []() -> GUIMenuLinkN* { return new GUIMenuBlendToGoalsN(); });
    registerGUIMenuLinkType(L"COMBINATION", []() -> GUIMenuLinkN* { return new GUIMenuCombinationN(); });
    registerGUIMenuLinkType(L"SOUND", []() -> GUIMenuLinkN* { return new GUIMenuPlaySoundN(); });
}

}  // namespace Orvo
