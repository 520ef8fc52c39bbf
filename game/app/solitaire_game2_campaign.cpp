// The campaign map and the story sequences, the shop, extra cards and god
// powers, and the achievement menu and pop-ups.
// Until the menus are built these do nothing.
#include "game/app/solitaire_game2.h"

namespace Solitaire {

void SolitaireGame2::onLockedCardsFound(const platform::math::Vector4&) {}
void SolitaireGame2::onExtraCardFound(Karte&, const uint32_t&, const uint32_t&) {}
void SolitaireGame2::onGodCardFound(Karte&) {}
void SolitaireGame2::onWildcardFound(Karte&) {}
void SolitaireGame2::onJokerFound(Karte&) {}
void SolitaireGame2::onCardsUnlocked(const platform::math::Vector4&) {}
void SolitaireGame2::onGodPowerUsed(const ClickMode&) {}
bool SolitaireGame2::endStorySequence() { return true; }
bool SolitaireGame2::canShowAchivementPopup(Achivement*) { return false; }
bool SolitaireGame2::showAchivementPopup(Achivement*) { return false; }
void SolitaireGame2::hideAchivementPopup() {}

}  // namespace Solitaire
