// The options, the profile menus, and help, credits and tutorials.
// Until the menus are built these do nothing.
#include "game/app/solitaire_game2.h"

namespace Solitaire {

void SolitaireGame2::onCardObjectEvent(KartenObjekt&, const bool&) {}
void SolitaireGame2::onDisplayModeWarning() {}
void SolitaireGame2::onDisplayModeConfirmRequested() {}
void SolitaireGame2::onDisplayModeConfirmed(const bool&) {}
void SolitaireGame2::onDisplayModeCountdown(const float&) {}
void SolitaireGame2::onProfileListChanged() {}
void SolitaireGame2::onActiveProfileChanged(Profil*, Profil*) {}

}  // namespace Solitaire
