// The table's undo: after every move the manager, every card and every pile
// append a snapshot to their histories together; an undo or redo steps all
// histories by the same amount and lays the piles out again. An undo is paid
// with the game style's UNDO_PENALTY instead of giving the score back.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/style/game_style.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"

namespace Solitaire {

namespace {

// The wavy path of the points particle at the score display.
constexpr float UNDO_POINTS_PATH_AMPLITUDE = 0.25f;
constexpr int32_t UNDO_POINTS_PATH_WAVES = 2;

}  // namespace

// The manager's part of one undo step: the money, the star cards found, the
// goal counts and the card list (one reference per card, so a card the step
// knows outlives its removal from the table).
class Kartenmanager::KartenmanagerUndoData : public UndoData {
public:
    explicit KartenmanagerUndoData(Kartenmanager& manager)
        : manager_(manager),
          money_(manager.money),
          extraCardsFound_(manager.extraCardsFound),
          goalCount1_(manager.goalCount1),
          goalCount2_(manager.goalCount2),
          goalCountAll_(manager.goalCountAll),
          cards_(manager.cards) {}

    void apply() override {
        manager_.money = money_;
        manager_.extraCardsFound = extraCardsFound_;
        manager_.goalCount1 = goalCount1_;
        manager_.goalCount2 = goalCount2_;
        manager_.goalCountAll = goalCountAll_;
        // The new cards are taken before the old ones go.
        manager_.cards = cards_;
    }

private:
    Kartenmanager& manager_;
    float money_;
    uint32_t extraCardsFound_;
    uint32_t goalCount1_;
    uint32_t goalCount2_;
    uint32_t goalCountAll_;
    Orvo::RefList<Karte> cards_;
};

void Kartenmanager::saveUndoStep() {
    // The move just made settles first when nothing delays it, so the step
    // records the settled table.
    finishMove();
    update(0.0, 0.0, mousePosition);
    notifySpecialPile(true);

    save();
    addStep(std::make_unique<KartenmanagerUndoData>(*this));
    for (Karte* card : cards) card->saveUndo();
    for (Kartenstapel* pile : piles) pile->saveUndo();
}

int32_t Kartenmanager::undoStep(const int32_t& steps, const bool& charge) {
    if (status != GAME_RUNNING) return 0;

    // The manager's own step decides the card list; the cards and piles
    // follow to the same step. A card made during the game (a bought
    // wildcard) has a shorter history that ends with the manager's: it is
    // stepped to its own index of that step, not by the same amount, or
    // after an undo past its making and a redo it would come back in the
    // state of a later step than the piles.
    const int32_t moved = step(steps);
    const auto newest = static_cast<int32_t>(getStepCount()) - 1;
    int32_t widest = 0;
    for (Karte* card : cards) {
        UndoObjekt& history = card->getUndo();
        const int32_t lag = newest - (static_cast<int32_t>(history.getStepCount()) - 1);
        widest = std::max(widest, std::abs(history.step(getIndex() - lag - history.getIndex())));
    }
    for (Kartenstapel* pile : piles) widest = std::max(widest, std::abs(pile->stepUndo(steps)));

    const StyleManager& styles = StyleManager::getInstance();
    const Style* style = styles.getStyle();
    const float speed = style ? style->arrangeSpeedUndo : 2.0f;
    for (Kartenstapel* pile : piles) pile->relayout(&speed);

    if (charge) {
        TableReactionHooks& hooks = styleReactions.hooks;
        // Only steps back are undos: a redo takes an undo back and is
        // neither counted nor charged.
        if (moved < 0 && widest != 0 && hooks.addStatistic) hooks.addStatistic(L"UNDOS", static_cast<uint32_t>(widest));
        if (moved < 0) {
            const float penalty = gameStyle ? gameStyle->takeUndoPenalty(true) : 0.0f;
            const float points = static_cast<float>(-moved) * penalty;
            if (points != 0.0f) {
                addScore(points);
                const Kartenset* kartenset = styles.getKartenset();
                if (kartenset && hooks.spawnEmitterOnPath)
                    hooks.spawnEmitterOnPath(kartenset->getEmitterName(KartensetEmitter::REMOVEPOINTS),
                                             styleReactions.scorePoint, styleReactions.scorePoint,
                                             UNDO_POINTS_PATH_AMPLITUDE, UNDO_POINTS_PATH_WAVES);
            }
        }
    }

    // The restored table is counted again without points, then settles.
    settleMove(false);
    finishMove();
    notifySpecialPile(true);
    return moved;
}

}  // namespace Solitaire
