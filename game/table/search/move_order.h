#pragma once
// The order in which the win searches try the moves of a position: the
// compact copy's search (compact_win_search.h) and the search on the card
// table itself (the tests' win_search_support.h) share it.
//
// The moves are tried by kind first (onto a goal, turning a card,
// uncovering one, the stock, the rest, off a goal) and within a kind by the
// table's hint weight, the lightest first, and among moves of one weight
// from the end of the table's list. The hints weigh a card that already
// lies in order lightest; of those, a move passes the kind test only when
// it frees a card for a goal or joins a run of its own suit, so these come
// before the aimless ones. A search that looks one move ahead puts the
// moves whose positions are furthest towards a win before all that.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace compact_search {

struct MoveChoice {
    int points = 0;   // how far the position after the move is towards a win
    int kind = 0;     // the move's kind, lower first
    long weight = 0;  // the move's own hint weight, as a level (moveWeightLevel)
    size_t move = 0;  // its place in the table's list
};

// The move list holds its weights made cumulative (a running share of the
// whole, heaviest first). The entry's own weight is its step over the one
// before it; as a level of the heaviest move's weight, in thousandths, so
// that moves of the same weight compare equal whatever the float sums left.
template <class Move>
long moveWeightLevel(const std::vector<Move>& moves, size_t index) {
    if (moves.empty() || index >= moves.size()) return 0;
    const double heaviest = moves.front().weight;
    if (!(heaviest > 0.0)) return 0;
    const double own = index == 0 ? heaviest : static_cast<double>(moves[index].weight) - moves[index - 1].weight;
    return std::lround(own / heaviest * 1000.0);
}

// True when a is tried before b.
inline bool triedBefore(const MoveChoice& a, const MoveChoice& b, bool byPoints) {
    if (byPoints && a.points != b.points) return a.points > b.points;
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.weight != b.weight) return a.weight < b.weight;
    return a.move > b.move;
}

inline void orderMoveChoices(std::vector<MoveChoice>& choices, bool byPoints) {
    std::sort(choices.begin(), choices.end(),
              [byPoints](const MoveChoice& a, const MoveChoice& b) { return triedBefore(a, b, byPoints); });
}

}  // namespace compact_search
