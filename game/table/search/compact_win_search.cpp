/*
 * Searches depth first for a winning line on one table copy, playing moves forward and undoing
 * them instead of copying the table at each step. A node first plays safe moves until none is
 * left, then branches over the remaining moves, and each branch recurses into a new node. The
 * table's change log and the list of played moves grow and shrink together, while the set of seen
 * position keys only grows and so serves both as a filter for repeats and as the count against the
 * limit. A failed search does not prove that no win exists, since the limits and the skipped moves
 * cut branches off.
 */
#include "game/table/search/compact_win_search.h"

#include "game/table/piles/kartenstapel.h"
#include "game/table/search/move_order.h"
#include "game/table/rules/pile_rules.h"
#include "game/table/rules/rule_vocabulary.h"

namespace compact_search {

// The start key is stored here because search() expects its caller to have recorded the position
// it begins from. A table that is already won gives true with an empty line.
bool CompactWinSearch::findWin() {
    table_.commit();
    seen_.insert(table_.key());
    if (table_.won()) return true;
    return search();
}

int CompactWinSearch::rank(const Move& move) { return moveRank(table_, move); }

bool CompactWinSearch::safe(const Move& move) { return safeMove(table_, move); }

int moveRank(CompactTable& table, const CompactTable::Move& move) {
    using namespace Solitaire;
    using Card = CompactTable::Card;
    using Pile = CompactTable::Pile;
    const Pile& from = table.piles()[static_cast<size_t>(move.pile)];
    if (move.kind == CompactTable::MOVE && move.direction > 0) return 0;
    if (move.kind == CompactTable::FLIP) return from.source->rules.type == STAPELTYP_VORRAT ? 3 : 1;
    if (move.kind == CompactTable::CLICK_EMPTY) return 3;
    if (move.direction < 0) return 5;
    // Flips and clicks have returned by now, so a target left at its default of -1 is not used as
    // an index.
    const Pile& to = table.piles()[static_cast<size_t>(move.target)];
    const bool fromColumn = from.source->rules.type == STAPELTYP_TABLEAU;
    if (!fromColumn) return to.source->rules.type == STAPELTYP_TABLEAU ? 2 : 4;
    Card* first = table.cardAt(move.card);
    Card* below = CompactTable::Access::cardBelow(*first);
    // A run taken from the bottom uncovers no card. It is skipped if it goes to an empty pile, but
    // ranks 2 if it lands on other cards.
    if (!below) return to.cards.empty() ? -1 : 2;
    if (!below->up) return 2;
    // The budget counts only the cards above the first one, hence the minus one: a run of 3 asks
    // for 2 covering cards, a single card for 0.
    const std::vector<Card*> run = CompactTable::Access::runAbove(*first, move.runSize - 1u);
    const PileRules& rules = from.source->rules;
    if (!table.matchesPair(from, *below, first, rules.acceptSuit, rules.acceptRank, run)) return 4;
    // A run already in place moves on only when that frees the card
    // below it for a goal pile, when cards move one at a time (the way
    // to the cards further down), or onto a card of its own suit from
    // one of another suit.
    const std::vector<Card*> alone{below};
    for (const Pile& goal : table.piles())
        if (goal.source->isZielstapel != 0 && table.accepts(goal, alone, nullptr)) return 4;
    if (table.maxRunSize(from) == 0) return 5;
    // For example, a heart 7 lying on a spade 8 may move on to a heart 8; between two spade 8s the
    // move is skipped.
    const bool better =
        below->suit != first->suit && move.targetCard >= 0 && table.card(move.targetCard).suit == first->suit;
    return better ? 4 : -1;
}

bool safeMove(CompactTable& table, const CompactTable::Move& move) {
    using namespace Solitaire;
    using Card = CompactTable::Card;
    using Pile = CompactTable::Pile;
    if (move.kind != CompactTable::MOVE || move.direction <= 0) return false;
    const Pile& from = table.piles()[static_cast<size_t>(move.pile)];
    const Pile& to = table.piles()[static_cast<size_t>(move.target)];
    if (to.source->isZielstapel == 0 || to.source->rules.pairs || from.source->isZielstapel != 0) return false;
    const PileRules& goal = to.source->rules;
    if (goal.minAcceptRunSize >= RANK_COUNT) return move.runSize >= RANK_COUNT;
    if (move.runSize != 1 || goal.acceptSuit != FARBE_VORHERIGE) return false;
    if (goal.acceptRank != WERT_VORHERIGE_PLUS && goal.acceptRank != WERT_VORHERIGE_MINUS) return false;
    const Card& card = table.card(move.card);
    // Every card off the goals counts, face down ones too, because each may later need this card
    // to lie on. Where columns build down in alternating colours, a red 5 is held back while any
    // black 4 is still off the goals.
    for (const Pile& pile : table.piles()) {
        if (pile.source->isZielstapel != 0) continue;
        for (uint16_t number : pile.cards) {
            if (number == move.card) continue;
            const Card& other = table.card(number);
            const std::vector<Card*> alone{table.cardAt(number)};
            for (const Pile& holder : table.piles()) {
                const PileRules& rules = holder.source->rules;
                if (holder.source->isZielstapel != 0 || rules.acceptRank == WERT_NICHTS) continue;
                if (table.matchesPair(holder, card, &other, rules.acceptSuit, rules.acceptRank, alone)) return false;
            }
        }
    }
    return true;
}

// A goal pile with 3 cards gives 300. A column with one card face down and two face up in order
// gives 10 for the first open card, which lies on a closed one, and 10 + 4 + 4 for the second when
// it fits both the accept and the move rules: 328 together.
int CompactWinSearch::score() {
    int points = 0;
    const std::vector<Card*> none;
    for (const Pile& pile : table_.piles()) {
        if (pile.source->isZielstapel != 0) {
            points += 100 * static_cast<int>(pile.cards.size());
            continue;
        }
        if (pile.cards.empty() && pile.source->rules.type == Solitaire::STAPELTYP_TABLEAU) points += 8;
        const Solitaire::PileRules& rules = pile.source->rules;
        for (size_t i = 0; i < pile.cards.size(); ++i) {
            const Card& card = table_.card(pile.cards[i]);
            if (!card.up) continue;
            points += 10;
            if (i == 0) continue;
            const Card& below = table_.card(pile.cards[i - 1]);
            if (!below.up) continue;
            if (table_.matchesPair(pile, below, &card, rules.acceptSuit, rules.acceptRank, none)) points += 4;
            if (table_.matchesPair(pile, below, &card, rules.moveSuit, rules.moveRank, none)) points += 4;
        }
    }
    return points;
}

// The move is recorded only if the table changed, so after false there is nothing to retreat from.
bool CompactWinSearch::play(const Move& move) {
    if (!table_.apply(move)) return false;
    line_.push_back(move);
    return true;
}

// The steps must be exactly the moves played since the mark was taken, or the line no longer
// matches the table.
void CompactWinSearch::retreat(size_t steps, size_t mark) {
    table_.undo(mark);
    line_.resize(line_.size() - steps);
}

// On false the table and the line are back as they were on entry; on true they are left standing,
// so the line holds the winning moves.
bool CompactWinSearch::search() {
    if (seen_.size() >= limit_ || line_.size() >= MAX_LINE) return false;
    const size_t mark = table_.mark();
    size_t automatic = 0;
    std::vector<Move> moves;
    // Each safe move played makes the list stale, so it is fetched anew. When the loop ends, the
    // list belongs to the position reached and can be branched on.
    for (bool again = true; again;) {
        again = false;
        moves = table_.legalMoves();
        for (const Move& move : moves) {
            if (!safe(move) || !play(move)) continue;
            if (table_.won()) return true;
            ++automatic;
            again = true;
            break;
        }
    }
    // Without automatic moves the position is the one the caller has just stored, and testing it
    // again would reject every node as a repeat.
    if (automatic > 0 && !seen_.insert(table_.key()).second) {
        retreat(automatic, mark);
        return false;
    }
    if (searchMoves(moves)) return true;
    retreat(automatic, mark);
    return false;
}

// Expects the move list of the table's present position; the choices keep indexes into it. When it
// returns false, its own moves have been taken back.
bool CompactWinSearch::searchMoves(const std::vector<Move>& moves) {
    std::vector<MoveChoice> children;
    children.reserve(moves.size());
    for (size_t i = 0; i < moves.size(); ++i) {
        const int order = rank(moves[i]);
        if (order < 0) continue;
        MoveChoice child{0, order, moveWeightLevel(moves, i), i};
        if (byPoints_) {
            // Every new position one move away is looked at first.
            const size_t mark = table_.mark();
            if (!play(moves[i])) continue;
            if (table_.won()) return true;
            // The key is stored during this first look, so the loop below must not test it again
            // in this mode: each child would seem a repeat.
            const bool fresh = seen_.insert(table_.key()).second;
            if (fresh) child.points = score();
            retreat(1, mark);
            if (!fresh) continue;
        }
        children.push_back(child);
    }
    orderMoveChoices(children, byPoints_);
    for (const MoveChoice& child : children) {
        // Searching earlier siblings may have used up the limit. The last one has been taken back
        // already, so nothing is left to undo.
        if (seen_.size() >= limit_) return false;
        const size_t mark = table_.mark();
        if (!play(moves[child.move])) continue;
        if (!byPoints_) {
            if (table_.won()) return true;
            if (!seen_.insert(table_.key()).second) {
                retreat(1, mark);
                continue;
            }
        }
        if (search()) return true;
        retreat(1, mark);
    }
    return false;
}

}  // namespace compact_search
