// The card table's clock: one update per fixed step of the game application.
#include <algorithm>

#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/style/game_style.h"
#include "game/table/style/play_sound.h"

namespace Solitaire {

int32_t Kartenmanager::getHintMark(const KartenObjekt* object) const {
    int32_t mark = SELECT_MOVEABLE;
    for (const Tipp& move : legalMoves) {
        if (move.object != object) continue;
        mark = std::max<int32_t>(mark, SELECT_HASLEGALMOVE);
        if (move.goalCount >= 1) mark = std::max<int32_t>(mark, SELECT_HASGOALMOVE);
    }
    return mark;
}

void Kartenmanager::hideTooltip() {
    if (!tooltipObject && tooltipText.empty()) return;
    tooltipObject = nullptr;
    tooltipText.clear();
    tooltipChanged.emit(std::wstring(), false);
}

void Kartenmanager::playCue(const std::wstring& cue) { playSound(cue); }

void Kartenmanager::update(double gameStep, double animationStep, const Vec2& pointer) {
    if (!camera) return;
    const float animation = static_cast<float>(animationStep);
    const float game = static_cast<float>(gameStep);

    // A cue plays once its delay has fallen below 0, not at 0.
    for (size_t i = 0; i < pendingSounds.size();) {
        pendingSounds[i].delay -= animation;
        if (pendingSounds[i].delay < 0.0f) {
            playCue(pendingSounds[i].cue);
            pendingSounds.erase(pendingSounds.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }

    for (Kartenstapel* pile : piles)
        if (pile) pile->update(animation);
    // While every card rests and none has changed since, the walk would step
    // nothing.
    if (!cardsResting || Karte::changeCount() != cardChangesSeen) {
        cardChangesSeen = Karte::changeCount();
        bool resting = true;
        for (Karte* card : cards) {
            if (!card) continue;
            card->update(animation);
            resting = resting && !card->isStepping();
        }
        cardsResting = resting;
    }

    shownScorePlus += (scorePlus - shownScorePlus) * animation * 5.0f;
    shownScoreMinus += (scoreMinus - shownScoreMinus) * animation * 5.0f;
    shownMoney += (money - shownMoney) * animation * 5.0f;

    if (status != GAME_RUNNING) {
        hideTooltip();
    } else {
        // A game given up keeps its status but is over: its time and the
        // time part of its score stand where the game ended, so the
        // evaluation, the highscore and the display show the same points.
        if (!finished) {
            const float decay = (gameStyle ? gameStyle->scoreDownMultiplier : 1.0f) * game;
            scoreMinus -= decay;
            money = std::max(money - decay, 0.0f);
            time += game;
            if (styleReactions.hooks.addPlayTime) styleReactions.hooks.addPlayTime(gameStep);
        }
        updateHover(pointer);
    }

    updateCameraLayout();

    if (settlePending && settleDelay > 0.0f) settleDelay -= game;
    if (settlePending && settleDelay <= 0.0f) {
        settleDelay = -1.0f;
        settlePending = false;
        updateCameraArea();
        settle();
    }

    placeViewFixedPiles();
}

}  // namespace Solitaire
