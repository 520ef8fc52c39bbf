/*
 * Looks for a winning line in rounds of a beam search, each starting from the dealt position with
 * twice the width of the one before. A round tries the moves of each held position on a single
 * copy, takes them back through the undo log, ranks the outcomes by measure and replays the best
 * from snapshots, with settle adding the automatic moves. The kept steps form a tree in nodes_,
 * linked by parent index, from which finish reads the line. In a round, beam and positions run in
 * parallel: one index gives a node and its snapshot.
 */
#include "game/table/search/compact_beam_search.h"

#include <algorithm>
#include <utility>

#include "game/table/piles/kartenstapel.h"
#include "game/table/rules/pile_rules.h"
#include "game/table/rules/rule_vocabulary.h"
#include "game/table/search/compact_win_search.h"

namespace compact_search {

namespace {

// A pile of tableau type may also be a goal pile; measure scores that one as a goal, so both
// fields are tested.
bool beamIsColumn(const CompactTable::Pile& pile) {
    return pile.source->rules.type == Solitaire::STAPELTYP_TABLEAU && pile.source->isZielstapel == 0;
}

// A column whose face-down top card is turned by a click: the search
// turns it at once, so the measure takes it as turned.
bool beamTurnsItsTop(const CompactTable& table, const CompactTable::Pile& pile) {
    // Candidates are measured before settle runs, so such a card can still lie face down here.
    // With the default weights, four face-down cards whose top can be turned count 3 * -30 = -90,
    // not -120.
    return beamIsColumn(pile) && pile.source->clickOnVerdeckt != 0 && !pile.cards.empty() &&
           !table.card(pile.cards.back()).up;
}

// A move the beam looks at: all but those that carry a whole column into
// an empty one or take a run off a card it moves together with (it only
// breaks the run).
bool beamWorthTrying(CompactTable& table, const CompactTable::Move& move) {
    // Clicks and moves onto or off the goals pass at once; the other moves are judged by what lies
    // under the run's lowest card.
    if (move.kind != CompactTable::MOVE || move.direction != 0) return true;
    const CompactTable::Pile& from = table.piles()[static_cast<size_t>(move.pile)];
    const CompactTable::Pile& to = table.piles()[static_cast<size_t>(move.target)];
    CompactTable::Card* first = table.cardAt(move.card);
    const CompactTable::Card* below = CompactTable::Access::cardBelow(*first);
    // With no card below, the whole pile moves. From one column to an empty one that only changes
    // the place; from another kind of pile it is still tried.
    if (!below) return !(to.cards.empty() && beamIsColumn(to) && beamIsColumn(from));
    if (!below->up) return true;
    const std::vector<CompactTable::Card*> run = CompactTable::Access::runAbove(*first, move.runSize - 1u);
    const Solitaire::PileRules& rules = from.source->rules;
    // The moving rules decide, not the building rules: in Spider an 8 of hearts on a 9 of spades
    // is properly built but does not move with it, so taking it off is tried.
    return !table.matchesPair(from, *below, first, rules.moveSuit, rules.moveRank, run);
}

}  // namespace

// A width of 0 is raised to 1, since doubling 0 would never widen the beam. The snapshot taken
// here is where each round starts.
CompactBeamSearch::CompactBeamSearch(CompactTable table, size_t limit, size_t width, BeamWeights weights)
    : table_(std::move(table)), limit_(limit), width_(width < 1 ? 1 : width), weights_(weights) {
    table_.commit();
    dealt_ = table_.snapshot();
}

// Goals and stocks count by their size, other piles card by card. In Spider, three face-down cards
// under a 9 and 8 of one suit give 3 * -30 + 12 = -78: the 9 adds nothing, as it lies on a
// face-down card.
int CompactBeamSearch::measure(const CompactTable& table, const BeamWeights& weights) {
    const std::vector<CompactTable::Card*> none;
    int points = 0;
    for (const CompactTable::Pile& pile : table.piles()) {
        const int held = static_cast<int>(pile.cards.size());
        if (pile.source->isZielstapel != 0) {
            points += weights.onGoal * held;
            continue;
        }
        const Solitaire::PileRules& rules = pile.source->rules;
        if (rules.type == Solitaire::STAPELTYP_VORRAT) {
            points += weights.inStock * held;
            continue;
        }
        if (held == 0) {
            if (beamIsColumn(pile)) points += weights.emptyColumn;
            continue;
        }
        const size_t turned = beamTurnsItsTop(table, pile) ? pile.cards.size() - 1 : pile.cards.size();
        for (size_t i = 0; i < turned; ++i) {
            const CompactTable::Card& card = table.card(pile.cards[i]);
            if (!card.up) {
                points += weights.faceDown;
                continue;
            }
            if (i == 0) continue;
            const CompactTable::Card& below = table.card(pile.cards[i - 1]);
            if (!below.up) continue;
            // The moving rules are asked first, so a pair that meets both sets of rules earns
            // inRun alone, not inOrder as well.
            if (table.matchesPair(pile, below, &card, rules.moveSuit, rules.moveRank, none))
                points += weights.inRun;
            else if (table.matchesPair(pile, below, &card, rules.acceptSuit, rules.acceptRank, none))
                points += weights.inOrder;
            else
                points += weights.broken;
        }
    }
    return points;
}

// positions_ runs on over the rounds, so a wider round gets what the earlier ones left of the
// limit. A first width of 100 goes on with 200 and 400. After a win the copy stays in the won
// position.
bool CompactBeamSearch::findWin() {
    line_.clear();
    rounds_.clear();
    positions_ = 0;
    for (size_t width = width_; positions_ < limit_; width *= 2) {
        rounds_.push_back(width);
        if (round(width)) return true;
        // A round whose beam never left a position out has looked at all
        // there are: a wider one would find no more.
        if (!cut_) break;
    }
    table_.restore(dealt_);
    return false;
}

// A move list fits one position only, so after a move is made the scan starts again with a new
// list. On false the copy stands at the settled position, which round then takes its key and
// snapshot from.
bool CompactBeamSearch::settle(std::vector<Move>& automatic) {
    for (bool again = true; again;) {
        again = false;
        for (const Move& move : table_.legalMoves()) {
            const bool turn =
                move.kind == CompactTable::FLIP && beamIsColumn(table_.piles()[static_cast<size_t>(move.pile)]);
            // A face-down top on another pile, such as a stock, is no automatic turn: it has to
            // pass safeMove like the other moves.
            if (!turn && !safeMove(table_, move)) continue;
            if (!table_.apply(move)) continue;
            automatic.push_back(move);
            if (table_.won()) return true;
            again = true;
            break;
        }
    }
    return false;
}

// Parent links lead from the end back to the deal, so the path is collected first and read in
// reverse. The root has no move of its own, only automatic ones; tail holds a winning move that
// never became a node.
void CompactBeamSearch::finish(int32_t node, const std::vector<Move>& tail) {
    std::vector<int32_t> path;
    for (int32_t at = node; at >= 0; at = nodes_[static_cast<size_t>(at)].parent) path.push_back(at);
    line_.clear();
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const Node& step = nodes_[static_cast<size_t>(*it)];
        if (step.parent >= 0) line_.push_back(step.move);
        line_.insert(line_.end(), step.automatic.begin(), step.automatic.end());
    }
    line_.insert(line_.end(), tail.begin(), tail.end());
}

bool CompactBeamSearch::round(size_t width) {
    table_.restore(dealt_);
    nodes_.clear();
    seen_.clear();
    cut_ = false;
    nodes_.push_back(Node{});
    if (settle(nodes_[0].automatic)) {
        finish(0, {});
        return true;
    }
    seen_.insert(table_.key());
    std::vector<int32_t> beam{0};
    std::vector<CompactTable::Snapshot> positions{table_.snapshot()};
    std::vector<Candidate> candidates;
    for (size_t depth = 0; depth < MAX_DEPTH && !beam.empty(); ++depth) {
        candidates.clear();
        for (size_t b = 0; b < beam.size(); ++b) {
            table_.restore(positions[b]);
            const std::vector<Move> moves = table_.legalMoves();
            for (const Move& move : moves) {
                if (!beamWorthTrying(table_, move)) continue;
                const size_t mark = table_.mark();
                if (!table_.apply(move)) continue;
                if (table_.won()) {
                    finish(beam[b], {move});
                    return true;
                }
                const uint64_t key = table_.key();
                // seen_ has no candidates in it yet, so a new position reached from two parents is
                // listed, and counted, twice; the repeat falls out after the sort.
                if (seen_.count(key) == 0) {
                    ++positions_;
                    candidates.push_back({measure(table_, weights_), key, static_cast<int32_t>(b), move});
                }
                table_.undo(mark);
            }
            if (positions_ >= limit_) return false;
        }
        // The tie break by key puts candidates of equal score and key side by side, which lets the
        // loop below find repeats by looking one entry back.
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            if (a.score != b.score) return a.score > b.score;
            return a.key < b.key;
        });
        cut_ = cut_ || candidates.size() > width;
        std::vector<int32_t> nextBeam;
        std::vector<CompactTable::Snapshot> nextPositions;
        for (size_t i = 0; i < candidates.size() && nextBeam.size() < width; ++i) {
            const Candidate& c = candidates[i];
            if (i > 0 && candidates[i - 1].key == c.key) continue;
            table_.restore(positions[static_cast<size_t>(c.parent)]);
            table_.apply(c.move);
            Node node;
            node.parent = beam[static_cast<size_t>(c.parent)];
            node.move = c.move;
            const bool won = settle(node.automatic);
            nodes_.push_back(std::move(node));
            const int32_t index = static_cast<int32_t>(nodes_.size() - 1);
            if (won) {
                finish(index, {});
                return true;
            }
            seen_.insert(c.key);
            // Without automatic moves this key is the candidate's own, inserted just above, so a
            // failed insert means nothing then. With them, it means the settled position was kept
            // before, and the node is left out of the beam.
            if (!seen_.insert(table_.key()).second && !nodes_.back().automatic.empty()) continue;
            nextBeam.push_back(index);
            nextPositions.push_back(table_.snapshot());
        }
        beam = std::move(nextBeam);
        positions = std::move(nextPositions);
        prune(beam);
    }
    return false;
}

// Keeps only the nodes on the way to the beam's positions, renumbered in
// their order, and points the beam at their new places.
void CompactBeamSearch::prune(std::vector<int32_t>& beam) {
    // Pruning waits until the tree is well larger than the beam: for 100 held positions, until it
    // has 4496 nodes.
    if (nodes_.size() < 4 * beam.size() + 4096) return;
    std::vector<char> live(nodes_.size(), 0);
    for (int32_t at : beam)
        for (; at >= 0 && live[static_cast<size_t>(at)] == 0; at = nodes_[static_cast<size_t>(at)].parent)
            live[static_cast<size_t>(at)] = 1;
    std::vector<int32_t> renumbered(nodes_.size(), -1);
    std::vector<Node> kept;
    // A parent stands before its children, so its new number is known when a child needs it. Live
    // nodes 0, 3 and 7 become 0, 1 and 2.
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (live[i] == 0) continue;
        renumbered[i] = static_cast<int32_t>(kept.size());
        Node node = std::move(nodes_[i]);
        if (node.parent >= 0) node.parent = renumbered[static_cast<size_t>(node.parent)];
        kept.push_back(std::move(node));
    }
    nodes_ = std::move(kept);
    for (int32_t& at : beam) at = renumbered[static_cast<size_t>(at)];
}

}  // namespace compact_search
