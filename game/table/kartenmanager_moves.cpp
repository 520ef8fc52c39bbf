// The list of legal moves: every pile's candidates, best first, with the
// weights made cumulative so a hint can be drawn by a random fraction.
#include <algorithm>

#include "game/table/hint_finder.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"

namespace Solitaire {

void Kartenmanager::buildLegalMoves() {
    legalMoves.clear();
    hintIndex = 0;
    for (Kartenstapel* pile : piles) {
        if (!pile) continue;
        const int32_t type = pile->rules.type;
        // Bought wildcards and jokers are played from the table, not from
        // their piles.
        if (type == STAPELTYP_WILDCARD || type == STAPELTYP_JOKER || type == STAPELTYP_WILDCARD_JOKER) continue;
        findHints(*pile, piles, legalMoves);
    }
    if (legalMoves.empty()) return;
    std::stable_sort(legalMoves.begin(), legalMoves.end(),
                     [](const Tipp& a, const Tipp& b) { return a.weight > b.weight; });
    float sum = 0.0f;
    for (const Tipp& move : legalMoves) sum += move.weight;
    float running = 0.0f;
    for (Tipp& move : legalMoves) {
        running += move.weight / sum;
        move.weight = running;
    }
}

}  // namespace Solitaire
