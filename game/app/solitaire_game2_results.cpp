// The end of a game: the evaluation, highscores and statistics, the
// settlement of free games and campaign levels and the campaign progress.
// Until the menus are built these do nothing.
#include "game/app/solitaire_game2.h"

#include "game/app/ingame_values.h"

namespace Solitaire {

void SolitaireGame2::onGameFinished(const bool&, const float&, const float&, const uint32_t&, const uint32_t&,
                                    const float&) {}
void SolitaireGame2::refreshCampaignProgress() {}

std::wstring SolitaireGame2::formatNumber(int32_t value) { return groupedNumber(value); }

}  // namespace Solitaire
