// Game start and the in-game display of the game object.
#include "game/app/solitaire_game2.h"

namespace Solitaire {

// Filled in later.
int32_t SolitaireGame2::startGame(const bool&, const bool&, const std::wstring&, const bool&, const bool&) { return 0; }
void SolitaireGame2::showHelpPanel() {}
void SolitaireGame2::updateChapterStarBars() {}
void SolitaireGame2::updateGameDisplay() {}
void SolitaireGame2::onHelpHoverEnter(Orvo::GUIWindow&) {}
void SolitaireGame2::onHelpHoverLeave(Orvo::GUIWindow&) {}
void SolitaireGame2::onStatisticsHoverEnter(Orvo::GUIWindow&) {}
void SolitaireGame2::onStatisticsHoverLeave(Orvo::GUIWindow&) {}
void SolitaireGame2::onGameNamePreDraw(Orvo::GUIWindow&, bool&, bool&, bool&) {}
void SolitaireGame2::onHelpPreDraw(Orvo::GUIWindow&, bool&, bool&, bool&) {}
void SolitaireGame2::onStatisticsPreDraw(Orvo::GUIWindow&, bool&, bool&, bool&) {}
void SolitaireGame2::onResultStarPreDraw(Orvo::GUIWindow&, bool&, bool&, bool&) {}
void SolitaireGame2::onPointsTooltip(Orvo::GUIWindow&, Orvo::GUITooltipParam&, std::wstring&) {}
void SolitaireGame2::onCardTooltipText(Orvo::GUIWindow&, Orvo::GUITooltipParam&, std::wstring&) {}
void SolitaireGame2::onCardTooltip(const std::wstring&, const bool&) {}
void SolitaireGame2::onComboChanged(const uint32_t&) {}
void SolitaireGame2::onSpecialPileEmptied(Kartenstapel&) {}
void SolitaireGame2::onSpecialPileRefilled(Kartenstapel&) {}
void SolitaireGame2::onSpecialPileMissing() {}
void SolitaireGame2::onTipUsed() {}
void SolitaireGame2::onTipCooldownEnded(Orvo::Interpolation<float, float>&) {}
void SolitaireGame2::onTipCooldownChanged(Orvo::Interpolation<float, float>&) {}
void SolitaireGame2::onTutorialPointToScreen(platform::math::Vector2&) {}

}  // namespace Solitaire
