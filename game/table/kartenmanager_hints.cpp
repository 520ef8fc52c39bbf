// Hints shown on the table: the tip marks and emitters of one entry of the
// move list, the hint the player asks for in turn (counted and charged) and
// the automatic hint that points at a move onto a goal pile.
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/style/game_style.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"

namespace Solitaire {

namespace {

// The path parameters of particles that start at a display point.
constexpr float HINTS_DISPLAY_AMPLITUDE = 0.25f;
constexpr int32_t HINTS_DISPLAY_WAVES = 2;

float hintsTipDuration() {
    const Style* style = StyleManager::getInstance().getStyle();
    return style ? style->hintDuration : 1.25f;
}

void hintsTipOn(Kartenmanager& manager, KartenObjekt& object, int32_t state, float duration, bool emitter) {
    object.setMouseState(state, duration);
    if (!emitter) return;
    const Kartenset* kartenset = StyleManager::getInstance().getKartenset();
    const TableReactionHooks& hooks = manager.styleReactions.hooks;
    if (kartenset && hooks.spawnEmitterAttached)
        hooks.spawnEmitterAttached(kartenset->getEmitterName(KartensetEmitter::TIP), object);
}

}  // namespace

void Kartenmanager::requestHint() { showHint(true); }

void Kartenmanager::showHint(bool automatic) {
    if (status != GAME_RUNNING || legalMoves.empty()) return;
    const TableReactionHooks& hooks = styleReactions.hooks;
    auto tippCue = [this, &hooks] {
        if (gameStyle && hooks.playCue) hooks.playCue(gameStyle->getSound(SOUND_TIPP));
    };

    if (automatic) {
        for (const Tipp& entry : legalMoves) {
            if (entry.goalCount < 1) continue;
            tippCue();
            // A copy: the cue and emitter hooks may rebuild the list.
            showHintEntry(Tipp(entry));
            return;
        }
        return;
    }

    tippCue();
    // The list may have been rebuilt shorter since the last hint.
    if (hintIndex >= legalMoves.size()) hintIndex = 0;
    const Tipp entry = legalMoves[hintIndex];
    hintIndex = (hintIndex + 1) % static_cast<uint32_t>(legalMoves.size());
    showHintEntry(entry);
    if (hooks.addStatistic) hooks.addStatistic(L"TIPPS", 1);
    if (!gameStyle) return;
    if (gameStyle->autoMultiplier) gameStyle->resetMultiplier();
    const float penalty = gameStyle->hintPenalty;
    if (penalty == 0.0f) return;
    addScore(penalty);
    const Kartenset* kartenset = StyleManager::getInstance().getKartenset();
    if (kartenset && hooks.spawnEmitterOnPath) {
        const Vec2& point = styleReactions.scorePoint;
        hooks.spawnEmitterOnPath(kartenset->getEmitterName(KartensetEmitter::REMOVEPOINTS), point, point,
                                 HINTS_DISPLAY_AMPLITUDE, HINTS_DISPLAY_WAVES);
    }
}

void Kartenmanager::showHintEntry(const Tipp& entry) {
    const float duration = hintsTipDuration();
    switch (entry.kind) {
    case TIPP_CLICK_EMPTY:
        // The empty pile is the thing to click.
        if (entry.pile) hintsTipOn(*this, *entry.pile, SELECT_TIP2, duration, true);
        return;
    case TIPP_FLIP:
        if (entry.object) hintsTipOn(*this, *entry.object, SELECT_TIP1, duration, true);
        return;
    case TIPP_MOVE: {
        if (!entry.object) return;
        hintsTipOn(*this, *entry.object, SELECT_TIP1, duration, true);
        // The rest of the run is secondary; the card to take stays primary.
        for (const RunEntry& run : entry.run)
            if (run.first && run.first != entry.object) hintsTipOn(*this, *run.first, SELECT_TIP2, duration, false);
        KartenObjekt* target = entry.targetCard ? static_cast<KartenObjekt*>(entry.targetCard) : entry.target;
        if (target) hintsTipOn(*this, *target, SELECT_TIP1, duration, true);
        return;
    }
    default: return;
    }
}

}  // namespace Solitaire
