// The game object's answers to the menus, the end of a game, the shop and
// god powers, the achievements, the options and the profiles. The menu code
// fills these in; until then they do nothing.
#include "game/app/solitaire_game2.h"

namespace Solitaire {

void SolitaireGame2::onGameFinished(const bool&, const float&, const float&, const uint32_t&, const uint32_t&,
                                    const float&) {}
void SolitaireGame2::onLockedCardsFound(const platform::math::Vector4&) {}
void SolitaireGame2::onExtraCardFound(Karte&, const uint32_t&, const uint32_t&) {}
void SolitaireGame2::onGodCardFound(Karte&) {}
void SolitaireGame2::onCardObjectEvent(KartenObjekt&, const bool&) {}
void SolitaireGame2::onWildcardFound(Karte&) {}
void SolitaireGame2::onJokerFound(Karte&) {}
void SolitaireGame2::onCardsUnlocked(const platform::math::Vector4&) {}
void SolitaireGame2::onGodPowerUsed(const ClickMode&) {}
void SolitaireGame2::onDisplayModeWarning() {}
void SolitaireGame2::onDisplayModeConfirmRequested() {}
void SolitaireGame2::onDisplayModeConfirmed(const bool&) {}
void SolitaireGame2::onDisplayModeCountdown(const float&) {}
void SolitaireGame2::onProfileListChanged() {}
void SolitaireGame2::onActiveProfileChanged(Profil*, Profil*) {}
void SolitaireGame2::onMenuChanged(Orvo::GUIMenuN&, Orvo::GUIMenuN*) {}
void SolitaireGame2::onButtonClicked(Orvo::GUIWindow&) {}
void SolitaireGame2::connectGuiControls() {}
void SolitaireGame2::refreshCampaignProgress() {}
bool SolitaireGame2::endStorySequence() { return true; }
bool SolitaireGame2::canShowAchivementPopup(Achivement*) { return false; }
bool SolitaireGame2::showAchivementPopup(Achivement*) { return false; }
void SolitaireGame2::hideAchivementPopup() {}

}  // namespace Solitaire

namespace Solitaire {

std::wstring SolitaireGame2::formatNumber(int32_t value) {
    // Widened first: the lowest value has no positive counterpart in 32 bits.
    const int64_t wide = value;
    const std::wstring digits = std::to_wstring(wide < 0 ? -wide : wide);
    std::wstring out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += L'.';
        out += digits[i];
    }
    return wide < 0 ? L"-" + out : out;
}

}  // namespace Solitaire
