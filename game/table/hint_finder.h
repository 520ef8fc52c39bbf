#pragma once
// The per-pile search behind the card manager's list of legal moves: the
// face-down cards a click would turn, the runs another pile would accept and
// an empty pile whose click does something, each weighted by how useful it is.
#include <cstdint>
#include <vector>

#include "game/table/kartenmanager.h"

namespace Solitaire {

class Kartenstapel;

// The weights of the kinds of move, in the order the search takes them.
struct HintWeights {
    float flip = 25.0f;          // turn a card on a pile that is not a tableau
    float tableauFlip = 100.0f;  // turn a card on a tableau
    float toGoal = 100.0f;       // from an ordinary pile onto a goal pile
    float fromGoal = 5.0f;       // from a goal pile onto an ordinary pile
    float goalToGoal = 10.0f;    // between goal piles
    float other = 50.0f;         // between ordinary piles
    float legal = 1.0f;          // a card that already lies legally where it is
};

// The weight of a click on an empty pile that does something.
inline constexpr float HINT_EMPTY_CLICK_WEIGHT = 10.0f;

// Appends the moves of one pile to hints. Returns 0 when none was found, 1
// for flips, 2 for the empty-pile click and m + 2 for m moves. A pile that
// offers a flip offers nothing else.
uint32_t findHints(const Kartenstapel& pile, const std::vector<Kartenstapel*>& allPiles,
                   std::vector<Kartenmanager::Tipp>& hints, const HintWeights& weights = {});

}  // namespace Solitaire
