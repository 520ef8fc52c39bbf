#pragma once
// Carries out a move of the card manager's move list the way the table input
// does: a run taken from its pile and dropped on the target, a face-down card
// turned, an empty pile clicked. The piles lay their cards out at the given
// speed (0 places them at once).
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"

namespace listed_move_test {

inline bool applyListedMove(const Solitaire::Kartenmanager::Tipp& move, float speed) {
    using Solitaire::Kartenmanager;
    switch (move.kind) {
    case Kartenmanager::TIPP_MOVE: {
        const Solitaire::Kartenstapel::Run run(move.run.begin(), move.run.end());
        for (const auto& entry : run)
            if (!move.pile->removeCard(entry.first)) return false;
        move.target->dropRun(run, move.targetCard);
        move.pile->relayout(&speed);
        move.target->relayout(&speed);
        return true;
    }
    case Kartenmanager::TIPP_FLIP: return move.pile->clickFaceDown(static_cast<Solitaire::Karte*>(move.object));
    case Kartenmanager::TIPP_CLICK_EMPTY: return move.pile->clickEmpty();
    default: return false;
    }
}

}  // namespace listed_move_test
