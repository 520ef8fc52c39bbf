// The menus' dispatchers: what happens when a menu opens and when a button
// is clicked, and the wiring of every control the code looks up by name.
// Until the menus are built these do nothing.
#include "game/app/solitaire_game2.h"

namespace Solitaire {

void SolitaireGame2::onMenuChanged(Orvo::GUIMenuN&, Orvo::GUIMenuN*) {}
void SolitaireGame2::onButtonClicked(Orvo::GUIWindow&) {}
void SolitaireGame2::connectGuiControls() {}

}  // namespace Solitaire
